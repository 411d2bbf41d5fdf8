// The security support provider calls of secur32.dll and the interactive
// logon of advapi32, as the stand-in answers them: the NTLM package proves
// the accounts of the stand-in identity that carry passwords
// (tesnav/Identity.h), client and server in one process; with the Guest
// switch on, a handshake for an account that is not listed ends logged on as
// Guest, as Windows does when its Guest account is enabled.
#pragma once
#include "win/base.h"
#include "win/error.h"

typedef LONG SECURITY_STATUS;
typedef WCHAR SEC_WCHAR;

typedef struct _SecHandle {
  ULONG_PTR dwLower;
  ULONG_PTR dwUpper;
} SecHandle, *PSecHandle;
typedef SecHandle CredHandle, *PCredHandle;
typedef SecHandle CtxtHandle, *PCtxtHandle;
typedef LARGE_INTEGER TimeStamp, *PTimeStamp;

typedef struct _SecBuffer {
  ULONG cbBuffer;
  ULONG BufferType;
  void* pvBuffer;
} SecBuffer, *PSecBuffer;

typedef struct _SecBufferDesc {
  ULONG ulVersion;
  ULONG cBuffers;
  PSecBuffer pBuffers;
} SecBufferDesc, *PSecBufferDesc;

typedef struct _SecPkgInfoW {
  ULONG fCapabilities;
  USHORT wVersion;
  USHORT wRPCID;
  ULONG cbMaxToken;
  SEC_WCHAR* Name;
  SEC_WCHAR* Comment;
} SecPkgInfoW, *PSecPkgInfoW;

typedef struct _SEC_WINNT_AUTH_IDENTITY_W {
  USHORT* User;
  ULONG UserLength;
  USHORT* Domain;
  ULONG DomainLength;
  USHORT* Password;
  ULONG PasswordLength;
  ULONG Flags;
} SEC_WINNT_AUTH_IDENTITY_W, *PSEC_WINNT_AUTH_IDENTITY_W;

typedef struct _SecPkgContext_NamesW {
  SEC_WCHAR* sUserName;
} SecPkgContext_NamesW, *PSecPkgContext_NamesW;

typedef void(WINAPI* SEC_GET_KEY_FN)(void* arg, void* principal, ULONG keyVersion, void** key, SECURITY_STATUS* status);

static_assert(sizeof(SecHandle) == 16, "SecHandle");
static_assert(sizeof(SecBuffer) == 16, "SecBuffer, 64-bit");
static_assert(sizeof(SecBufferDesc) == 16, "SecBufferDesc, 64-bit");
static_assert(sizeof(SecPkgInfoW) == 32, "SecPkgInfoW, 64-bit");
static_assert(offsetof(SecPkgInfoW, cbMaxToken) == 8, "cbMaxToken");
static_assert(sizeof(SEC_WINNT_AUTH_IDENTITY_W) == 48, "SEC_WINNT_AUTH_IDENTITY_W, 64-bit");
static_assert(offsetof(SEC_WINNT_AUTH_IDENTITY_W, Flags) == 44, "identity flags");

#define SEC_E_OK ((SECURITY_STATUS)0x00000000L)
#define SEC_I_CONTINUE_NEEDED ((SECURITY_STATUS)0x00090312L)
#define SEC_E_INSUFFICIENT_MEMORY ((SECURITY_STATUS)0x80090300L)
#define SEC_E_INVALID_HANDLE ((SECURITY_STATUS)0x80090301L)
#define SEC_E_UNSUPPORTED_FUNCTION ((SECURITY_STATUS)0x80090302L)
#define SEC_E_INTERNAL_ERROR ((SECURITY_STATUS)0x80090304L)
#define SEC_E_SECPKG_NOT_FOUND ((SECURITY_STATUS)0x80090305L)
#define SEC_E_INVALID_TOKEN ((SECURITY_STATUS)0x80090308L)
#define SEC_E_LOGON_DENIED ((SECURITY_STATUS)0x8009030CL)
#define SEC_E_UNKNOWN_CREDENTIALS ((SECURITY_STATUS)0x8009030DL)
#define SEC_E_NO_CREDENTIALS ((SECURITY_STATUS)0x8009030EL)
#define SEC_E_BUFFER_TOO_SMALL ((SECURITY_STATUS)0x80090321L)

#define SECPKG_CRED_INBOUND 0x00000001u
#define SECPKG_CRED_OUTBOUND 0x00000002u
#define SECURITY_NATIVE_DREP 0x00000010u
#define SECURITY_NETWORK_DREP 0x00000000u
#define SECBUFFER_VERSION 0u
#define SECBUFFER_EMPTY 0u
#define SECBUFFER_DATA 1u
#define SECBUFFER_TOKEN 2u
#define SEC_WINNT_AUTH_IDENTITY_ANSI 0x1u
#define SEC_WINNT_AUTH_IDENTITY_UNICODE 0x2u
#define SECPKG_ATTR_NAMES 1u

#define LOGON32_LOGON_INTERACTIVE 2u
#define LOGON32_LOGON_NETWORK 3u
#define LOGON32_LOGON_BATCH 4u
#define LOGON32_LOGON_SERVICE 5u
#define LOGON32_LOGON_UNLOCK 7u
#define LOGON32_LOGON_NETWORK_CLEARTEXT 8u
#define LOGON32_LOGON_NEW_CREDENTIALS 9u
#define LOGON32_PROVIDER_DEFAULT 0u

#ifndef ERROR_ACCOUNT_DISABLED
#define ERROR_ACCOUNT_DISABLED 1331L
#endif
#ifndef ERROR_LOGON_FAILURE
#define ERROR_LOGON_FAILURE 1326L
#endif

extern "C" {
// Only "NTLM" (SEC_E_SECPKG_NOT_FOUND otherwise); the record is freed with FreeContextBuffer.
WINAPI_EXPORT SECURITY_STATUS QuerySecurityPackageInfoW(SEC_WCHAR* packageName, PSecPkgInfoW* packageInfo);
WINAPI_EXPORT SECURITY_STATUS FreeContextBuffer(PVOID buffer);
// Outbound credentials carry an identity record (Unicode) or, without one,
// the calling thread's account; inbound ones take none.
WINAPI_EXPORT SECURITY_STATUS AcquireCredentialsHandleW(SEC_WCHAR* principal, SEC_WCHAR* package, ULONG credentialUse,
                                                        PVOID logonId, PVOID authData, SEC_GET_KEY_FN getKeyFn,
                                                        PVOID getKeyArgument, PCredHandle credential,
                                                        PTimeStamp expiry);
// Client legs: no context gives the negotiation and SEC_I_CONTINUE_NEEDED;
// the context with the server's challenge gives the answer and SEC_E_OK.
WINAPI_EXPORT SECURITY_STATUS InitializeSecurityContextW(PCredHandle credential, PCtxtHandle context,
                                                         SEC_WCHAR* targetName, ULONG contextReq, ULONG reserved1,
                                                         ULONG targetDataRep, PSecBufferDesc input, ULONG reserved2,
                                                         PCtxtHandle newContext, PSecBufferDesc output,
                                                         PULONG contextAttr, PTimeStamp expiry);
// Server legs: the negotiation gives a challenge and SEC_I_CONTINUE_NEEDED;
// the answer gives SEC_E_OK for a proven account (or Guest), else
// SEC_E_LOGON_DENIED.
WINAPI_EXPORT SECURITY_STATUS AcceptSecurityContext(PCredHandle credential, PCtxtHandle context, PSecBufferDesc input,
                                                    ULONG contextReq, ULONG targetDataRep, PCtxtHandle newContext,
                                                    PSecBufferDesc output, PULONG contextAttr, PTimeStamp expiry);
WINAPI_EXPORT SECURITY_STATUS DeleteSecurityContext(PCtxtHandle context);
WINAPI_EXPORT SECURITY_STATUS FreeCredentialsHandle(PCredHandle credential);
// SECPKG_ATTR_NAMES of a completed context: "DOMAIN\user" of the account it
// logged on (the client's own for a client context).
WINAPI_EXPORT SECURITY_STATUS QueryContextAttributesW(PCtxtHandle context, ULONG attribute, PVOID buffer);

// An interactive or batch logon of an account of the stand-in identity: its
// name (any case; "user@domain" when domain is null), its domain (null, "",
// "." or the computer name mean this computer) and exactly its password.
// ERROR_LOGON_FAILURE for an unknown account or a wrong password,
// ERROR_ACCOUNT_DISABLED for a disabled one; the token is closed with CloseHandle.
WINAPI_EXPORT BOOL LogonUserW(LPCWSTR user, LPCWSTR domain, LPCWSTR password, DWORD logonType, DWORD provider,
                              PHANDLE token);
}
