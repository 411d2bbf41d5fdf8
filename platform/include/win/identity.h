// The user, session, token, process-list and version queries, answered from
// the stand-in identity (tesnav/Identity.h): by default the POSIX login name
// (or $TESNAV_USER, or "<root>/identity.json") in console session 1, with the
// current process and an explorer.exe of that user, on Windows 10.0.19045.
#pragma once
#include "win/base.h"
#include "win/error.h"
#include "win/security.h"

#ifndef ERROR_BAD_LENGTH
#define ERROR_BAD_LENGTH 24L
#endif
#ifndef ERROR_PRIVILEGE_NOT_HELD
#define ERROR_PRIVILEGE_NOT_HELD 1314L
#endif

#define UNLEN 256
#define DNLEN 15

#ifndef ERROR_BAD_TOKEN_TYPE
#define ERROR_BAD_TOKEN_TYPE 1349L
#endif
#ifndef ERROR_CANT_OPEN_ANONYMOUS
#define ERROR_CANT_OPEN_ANONYMOUS 1347L
#endif
#ifndef ERROR_PARTIAL_COPY
#define ERROR_PARTIAL_COPY 299L
#endif

// Token rights.
#define TOKEN_ASSIGN_PRIMARY 0x0001u
#define TOKEN_DUPLICATE 0x0002u
#define TOKEN_IMPERSONATE 0x0004u
#define TOKEN_QUERY 0x0008u
#define TOKEN_QUERY_SOURCE 0x0010u
#define TOKEN_ADJUST_PRIVILEGES 0x0020u
#define TOKEN_ADJUST_GROUPS 0x0040u
#define TOKEN_ADJUST_DEFAULT 0x0080u
#define TOKEN_ADJUST_SESSIONID 0x0100u
#define TOKEN_ALL_ACCESS 0x000F01FFu
#define TOKEN_READ 0x00020008u

typedef enum _TOKEN_TYPE { TokenPrimary = 1, TokenImpersonation } TOKEN_TYPE, *PTOKEN_TYPE;

typedef enum _SECURITY_IMPERSONATION_LEVEL {
  SecurityAnonymous,
  SecurityIdentification,
  SecurityImpersonation,
  SecurityDelegation
} SECURITY_IMPERSONATION_LEVEL,
    *PSECURITY_IMPERSONATION_LEVEL;

typedef enum _TOKEN_INFORMATION_CLASS {
  TokenUser = 1,
  TokenGroups,
  TokenPrivileges,
  TokenOwner,
  TokenPrimaryGroup,
  TokenDefaultDacl,
  TokenSource,
  TokenType,
  TokenImpersonationLevel,
  TokenStatistics,
  TokenRestrictedSids,
  TokenSessionId,
  TokenGroupsAndPrivileges,
  TokenSessionReference,
  TokenSandBoxInert,
  TokenAuditPolicy,
  TokenOrigin,
  TokenElevationType,
  TokenLinkedToken,
  TokenElevation,
  TokenHasRestrictions,
  TokenAccessInformation,
  TokenVirtualizationAllowed,
  TokenVirtualizationEnabled,
  TokenIntegrityLevel,
  TokenUIAccess,
  TokenMandatoryPolicy,
  TokenLogonSid,
  MaxTokenInfoClass
} TOKEN_INFORMATION_CLASS,
    *PTOKEN_INFORMATION_CLASS;

typedef struct _TOKEN_USER {
  SID_AND_ATTRIBUTES User;
} TOKEN_USER, *PTOKEN_USER;

typedef struct _TOKEN_GROUPS {
  DWORD GroupCount;
  SID_AND_ATTRIBUTES Groups[ANYSIZE_ARRAY];
} TOKEN_GROUPS, *PTOKEN_GROUPS;

typedef struct _TOKEN_ELEVATION {
  DWORD TokenIsElevated;
} TOKEN_ELEVATION, *PTOKEN_ELEVATION;

static_assert(sizeof(TOKEN_USER) == 16, "TOKEN_USER");
static_assert(sizeof(TOKEN_GROUPS) == 24, "TOKEN_GROUPS");

// Processes.
#define PROCESS_TERMINATE 0x0001u
#define PROCESS_VM_READ 0x0010u
#define PROCESS_VM_WRITE 0x0020u
#define PROCESS_VM_OPERATION 0x0008u
#define PROCESS_QUERY_INFORMATION 0x0400u
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000u
#define PROCESS_ALL_ACCESS 0x001FFFFFu

// Terminal services.
#define WTS_CURRENT_SERVER_HANDLE (static_cast<HANDLE>(nullptr))
#define WTS_CURRENT_SERVER ((HANDLE) nullptr)
#define WTS_CURRENT_SESSION 0xFFFFFFFFu

typedef enum _WTS_CONNECTSTATE_CLASS {
  WTSActive,
  WTSConnected,
  WTSConnectQuery,
  WTSShadow,
  WTSDisconnected,
  WTSIdle,
  WTSListen,
  WTSReset,
  WTSDown,
  WTSInit
} WTS_CONNECTSTATE_CLASS;

typedef enum _WTS_INFO_CLASS {
  WTSInitialProgram,
  WTSApplicationName,
  WTSWorkingDirectory,
  WTSOEMId,
  WTSSessionId,
  WTSUserName,
  WTSWinStationName,
  WTSDomainName,
  WTSConnectState,
  WTSClientBuildNumber,
  WTSClientName,
  WTSClientDirectory,
  WTSClientProductId,
  WTSClientHardwareId,
  WTSClientAddress,
  WTSClientDisplay,
  WTSClientProtocolType
} WTS_INFO_CLASS;

typedef struct _WTS_SESSION_INFOW {
  DWORD SessionId;
  LPWSTR pWinStationName;
  WTS_CONNECTSTATE_CLASS State;
} WTS_SESSION_INFOW, *PWTS_SESSION_INFOW;
static_assert(sizeof(WTS_SESSION_INFOW) == 24, "WTS_SESSION_INFOW, 64-bit");

// Versions.
typedef struct _OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *POSVERSIONINFOW, *LPOSVERSIONINFOW, RTL_OSVERSIONINFOW, *PRTL_OSVERSIONINFOW;

typedef struct _OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXW, *POSVERSIONINFOEXW, *LPOSVERSIONINFOEXW, RTL_OSVERSIONINFOEXW, *PRTL_OSVERSIONINFOEXW;
static_assert(sizeof(OSVERSIONINFOW) == 276, "OSVERSIONINFOW");
static_assert(sizeof(OSVERSIONINFOEXW) == 284, "OSVERSIONINFOEXW");
static_assert(offsetof(OSVERSIONINFOEXW, wProductType) == 282, "wProductType");

#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003

typedef LONG NTSTATUS;
#define STATUS_SUCCESS ((NTSTATUS)0x00000000L)
#define STATUS_INVALID_PARAMETER ((NTSTATUS)0xC000000DL)

// System information.
typedef struct _SYSTEM_INFO {
  union {
    DWORD dwOemId;
    struct {
      WORD wProcessorArchitecture;
      WORD wReserved;
    } s;
  } u;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;
static_assert(sizeof(SYSTEM_INFO) == 48, "SYSTEM_INFO, 64-bit");

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_AMD_X8664 8664

extern "C" {
// The account the calling thread runs as (its impersonated user while it
// impersonates). size in characters with NUL; ERROR_INSUFFICIENT_BUFFER with
// the size needed.
WINAPI_EXPORT BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
WINAPI_EXPORT BOOL GetUserNameA(LPSTR buffer, LPDWORD size);

WINAPI_EXPORT BOOL ProcessIdToSessionId(DWORD processId, DWORD* sessionId);
WINAPI_EXPORT DWORD WTSGetActiveConsoleSessionId();
// Only the local server (WTS_CURRENT_SERVER_HANDLE), reserved 0, version 1.
WINAPI_EXPORT BOOL WTSEnumerateSessionsW(HANDLE server, DWORD reserved, DWORD version, PWTS_SESSION_INFOW* sessionInfo,
                                         DWORD* count);
// Texts (user, domain, station) and DWORD answers (session id, connect state);
// the buffer is freed with WTSFreeMemory.
WINAPI_EXPORT BOOL WTSQuerySessionInformationW(HANDLE server, DWORD sessionId, WTS_INFO_CLASS infoClass, LPWSTR* buffer,
                                               DWORD* bytesReturned);
WINAPI_EXPORT void WTSFreeMemory(PVOID memory);
WINAPI_EXPORT BOOL WTSQueryUserToken(ULONG sessionId, PHANDLE token);

// Tokens. Process tokens carry the process's user; a thread has a token only
// while it impersonates (OpenThreadToken: ERROR_NO_TOKEN otherwise).
WINAPI_EXPORT BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token);
WINAPI_EXPORT BOOL OpenThreadToken(HANDLE thread, DWORD desiredAccess, BOOL openAsSelf, PHANDLE token);
// TokenUser, TokenType, TokenImpersonationLevel, TokenSessionId,
// TokenRestrictedSids (none), TokenGroups (none), TokenElevation; size query
// with ERROR_INSUFFICIENT_BUFFER and the size in *returnLength.
WINAPI_EXPORT BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, LPVOID information,
                                       DWORD length, PDWORD returnLength);
WINAPI_EXPORT BOOL DuplicateToken(HANDLE existing, SECURITY_IMPERSONATION_LEVEL level, PHANDLE newToken);
WINAPI_EXPORT BOOL DuplicateTokenEx(HANDLE existing, DWORD desiredAccess, LPSECURITY_ATTRIBUTES attributes,
                                    SECURITY_IMPERSONATION_LEVEL level, TOKEN_TYPE type, PHANDLE newToken);
WINAPI_EXPORT BOOL ImpersonateLoggedOnUser(HANDLE token);
WINAPI_EXPORT BOOL ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL level);
// thread NULL: the calling thread; token NULL ends its impersonation.
WINAPI_EXPORT BOOL SetThreadToken(PHANDLE thread, HANDLE token);
WINAPI_EXPORT BOOL RevertToSelf();

// Accounts: the stand-in users ("S-1-5-21-1000-1000-1000-<rid>") and the
// well-known accounts (SYSTEM, Administrators, Users, Everyone, CREATOR OWNER).
// ERROR_NONE_MAPPED for an unknown name or SID; ERROR_INSUFFICIENT_BUFFER with
// the sizes needed.
WINAPI_EXPORT BOOL LookupAccountNameW(LPCWSTR systemName, LPCWSTR accountName, PSID sid, LPDWORD sidSize,
                                      LPWSTR domainName, LPDWORD domainSize, PSID_NAME_USE use);
WINAPI_EXPORT BOOL LookupAccountSidW(LPCWSTR systemName, PSID sid, LPWSTR name, LPDWORD nameSize, LPWSTR domainName,
                                     LPDWORD domainSize, PSID_NAME_USE use);

// psapi over the scripted process list.
WINAPI_EXPORT BOOL EnumProcesses(DWORD* processIds, DWORD bytes, DWORD* bytesReturned);
// ERROR_INVALID_PARAMETER for an unknown process; ERROR_ACCESS_DENIED when
// the script refuses it.
WINAPI_EXPORT HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
WINAPI_EXPORT BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, LPDWORD bytesNeeded);
WINAPI_EXPORT DWORD GetModuleBaseNameW(HANDLE process, HMODULE module, LPWSTR baseName, DWORD size);
WINAPI_EXPORT DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size);
WINAPI_EXPORT BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR exeName, PDWORD size);
WINAPI_EXPORT BOOL IsWow64Process(HANDLE process, PBOOL wow64Process);

// The scripted version (GetVersionExW: dwOSVersionInfoSize 276 or 284, else
// ERROR_INSUFFICIENT_BUFFER).
WINAPI_EXPORT BOOL GetVersionExW(LPOSVERSIONINFOW versionInformation);
WINAPI_EXPORT DWORD GetVersion();
WINAPI_EXPORT NTSTATUS RtlGetVersion(PRTL_OSVERSIONINFOW versionInformation);
WINAPI_EXPORT void GetSystemInfo(LPSYSTEM_INFO systemInfo);
WINAPI_EXPORT void GetNativeSystemInfo(LPSYSTEM_INFO systemInfo);
}
