#!/usr/bin/env python3
"""Checks that the graphics module's folders include one way.

The folders of driver/gr/pcl6 are listed from the top of the graphics module
(its entry) down to the pixel operations; a file (sources, headers and tests)
may include headers of its own folder and of folders below it, never of a
folder above it. Folders of their own module (the job ticket generator)
include nothing of the others and are included by none of them.

The fakes of the outside libraries include only the platform's headers,
the interface headers (interfaces/include) and their own.

The platform names no file of the driver and not the driver's name: they
come from the printer's install record (the driver folder's installation
file, data/install/*.inf). The host programs load the driver's modules by
the names that record gives, never by names of their own, and reach the
driver through the modules' exports alone: their sources and tests include
only the platform's headers, the interface headers, the hosts' own and those
of the tools, and no host program, library or test links a library of the
driver.

No build file adds another folder's include/ folder to an include path: a
folder's headers come with its library, and the interfaces between modules
with interfaces/. Test stand-ins that several folders share live in a
testsupport/ folder: no build file adds the tests/ folder of a folder that
has one to another target's include path, no source includes a header through a path into a
tests/ folder, and no code outside tests, test support, benchmarks and fuzz
targets includes a test-support header.

Usage: check_layers.py <source dir>; prints each upward include (and each
include of a fake that is none of those) and exits 1 when there is one.
"""
import os
import re
import sys

# Top to bottom, in the order a page travels through the graphics module.
LAYERS = [
    "driverif/module",  # module entry
    "driverif",         # DDI front
    "jobcore",          # job core: settings, layout, playback, CGM_
    "records",          # drawing records and the job core's interface
    "xlbackend",        # PCL XL back end of the job core
    "pclxl",            # PCL XL writer
    "pixel",            # pixel operations
]
# Folders of another module: no include either way.
ISLANDS = ["jobticket"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE = (".h", ".hpp", ".cpp", ".cc")


def folder_of(rel):
    """The layer or island a path below driver/gr/pcl6 belongs to."""
    for name in sorted(LAYERS + ISLANDS, key=len, reverse=True):
        if rel == name or rel.startswith(name + "/"):
            return name
    return None


def main(root):
    base = os.path.join(root, "driver", "gr", "pcl6")
    files = []
    for dirpath, _, names in os.walk(base):
        for n in names:
            if n.endswith(SOURCE):
                files.append(os.path.relpath(os.path.join(dirpath, n), base))
    # Where each header of these folders lives (tests' own helpers count for
    # their folder too).
    home = {}
    for rel in files:
        if rel.endswith((".h", ".hpp")):
            home.setdefault(os.path.basename(rel), set()).add(folder_of(rel))
    rank = {name: i for i, name in enumerate(LAYERS)}
    faults = []
    for rel in sorted(files):
        here = folder_of(rel)
        if here is None:
            continue
        with open(os.path.join(base, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for inc in INCLUDE.findall(text):
            homes = home.get(os.path.basename(inc), set())
            if here in homes or not homes:
                continue
            for there in sorted(h for h in homes if h):
                if here in ISLANDS or there in ISLANDS:
                    faults.append(f"{rel}: includes {inc} of {there} (another module)")
                elif rank[there] < rank[here]:
                    faults.append(f"{rel}: includes {inc} of {there}, a folder above {here}")
    faults += fake_faults(root)
    faults += platform_faults(root)
    faults += host_faults(root)
    faults += testsupport_faults(root)
    for line in faults:
        print(line)
    return 1 if faults else 0


def sources(folder, root):
    """(path relative to root, text) of the source files below folder, in order."""
    for dirpath, dirs, names in os.walk(folder):
        dirs.sort()
        for n in sorted(names):
            if n.endswith(SOURCE):
                path = os.path.join(dirpath, n)
                with open(path, encoding="utf-8", errors="replace") as f:
                    yield os.path.relpath(path, root), f.read()


def fake_faults(root):
    """Includes of fakes/ that are neither platform, interface nor fake headers."""
    fakes = os.path.join(root, "fakes")
    allowed = [os.path.join(root, "platform", "include"), os.path.join(root, "interfaces", "include")]
    allowed += [d for d, _, _ in os.walk(fakes)]
    faults = []
    for rel, text in sources(fakes, root):
        for inc in INCLUDE.findall(text):
            if not any(os.path.isfile(os.path.join(p, inc)) for p in allowed):
                faults.append(f"{rel}: includes {inc}, not a platform, interface or fake header")
    return faults


DRIVER_MODULE = re.compile(r"\btesnav\w*\.dll\b", re.I)
DRIVER_FILE = re.compile(r"\btesnav\w*\.(?:dll|psz|cfz|ini|inf|ixj|tdj)\b", re.I)


def driver_names(root):
    """The driver names the installation files of data/install give."""
    names = set()
    install = os.path.join(root, "data", "install")
    for n in sorted(os.listdir(install)) if os.path.isdir(install) else []:
        if n.endswith(".inf"):
            with open(os.path.join(install, n), encoding="utf-8", errors="replace") as f:
                for line in f:
                    key, _, value = line.partition("=")
                    if key.strip() == "DriverName" and value.strip():
                        names.add(value.strip())
    return names


def named(pattern, text):
    return sorted(set(m.group(0) for m in pattern.finditer(text)))


def platform_faults(root):
    """Platform sources (tests aside) naming a driver file or the driver, and
    host program sources naming a driver module."""
    names = driver_names(root)
    faults = []
    for sub in ("src", "include"):
        for rel, text in sources(os.path.join(root, "platform", sub), root):
            faults += [f"{rel}: names the driver file {name}" for name in named(DRIVER_FILE, text)]
            faults += [f"{rel}: names the driver \"{name}\"" for name in sorted(names) if name in text]
    for rel, text in sources(os.path.join(root, "host"), root):
        if "src" in rel.split(os.sep):
            faults += [f"{rel}: names the driver module {name}" for name in named(DRIVER_MODULE, text)]
    return faults


# The libraries a host program or library may link besides its own and the
# tools' (everything else named tesnav_* is the driver's).
HOST_LINKS = {"tesnav_platform", "tesnav_interfaces"}
LINKS = re.compile(r"\b(?:target_link_libraries|tesnav_tests)\s*\(([^)]*)\)", re.S)
LIBRARY = re.compile(r"\b(?:add_library|tesnav_library)\s*\(\s*(\w+)")


def host_faults(root):
    """Host sources (tests too) including a header of the driver, and host
    programs, their libraries or their tests linking a library of the driver."""
    allowed = [os.path.join(root, "platform", "include"), os.path.join(root, "interfaces", "include")]
    for top in ("host", "tools"):
        allowed += [d for d, _, _ in os.walk(os.path.join(root, top))]
    faults = []
    for rel, text in sources(os.path.join(root, "host"), root):
        for inc in INCLUDE.findall(text):
            if not any(os.path.isfile(os.path.join(p, inc)) for p in allowed):
                faults.append(f"{rel}: includes {inc}, not a platform, interface, host or tool header")
    own = set()
    for top in ("host", "tools"):
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            if "CMakeLists.txt" in names:
                with open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8", errors="replace") as f:
                    own.update(LIBRARY.findall(f.read()))
    for dirpath, _, names in os.walk(os.path.join(root, "host")):
        if "CMakeLists.txt" not in names:
            continue
        path = os.path.join(dirpath, "CMakeLists.txt")
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for call in LINKS.finditer(text):
            words = call.group(1).split()
            for lib in words[1:]:
                if lib.startswith("tesnav_") and lib not in own and lib not in HOST_LINKS:
                    faults.append(f"{os.path.relpath(path, root)}: {words[0]} links the driver library {lib}")
    return faults


SKIP = {"build", ".git"}
TEST_ONLY = ("bench", "fuzz", "tools")
INCLUDE_DIR = re.compile(r"\$\{CMAKE_SOURCE_DIR\}/([\w./-]+?)/(tests|include)\b")


def tree(root):
    """(relative folder, file names) of the source tree, build trees left out."""
    for dirpath, dirs, names in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        dirs[:] = [d for d in dirs if not (rel == "." and (d in SKIP or d.startswith("build")))]
        yield ("" if rel == "." else rel), names


def testsupport_faults(root):
    """Uses of another folder's tests/ and test support outside the tests."""
    entries = list(tree(root))
    supported = {rel[: -len("/testsupport")] for rel, _ in entries if rel.endswith("/testsupport")}
    support_headers, other_headers = set(), set()
    for rel, names in entries:
        parts = rel.split("/")
        for n in names:
            if n.endswith((".h", ".hpp")):
                (support_headers if "testsupport" in parts else other_headers).add(n)
    support_only = support_headers - other_headers
    faults = []
    for rel, names in entries:
        parts = rel.split("/")
        for n in sorted(names):
            path = os.path.join(root, rel, n)
            where = os.path.join(rel, n)
            if n == "CMakeLists.txt":
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for folder, kind in sorted(set(INCLUDE_DIR.findall(text))):
                    if folder == rel:
                        continue
                    if kind == "include":
                        faults.append(f"{where}: adds {folder}/include to an include path (its headers come with its library)")
                    elif folder in supported:
                        faults.append(f"{where}: adds {folder}/tests to an include path (its test support is {folder}/testsupport)")
                continue
            if not n.endswith(SOURCE):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            test_side = "tests" in parts or "testsupport" in parts or parts[0] in TEST_ONLY
            for inc in INCLUDE.findall(text):
                if "/tests/" in "/" + inc:
                    faults.append(f"{where}: includes {inc} through a tests folder")
                elif not test_side and os.path.basename(inc) in support_only:
                    faults.append(f"{where}: includes the test-support header {inc}")
    return faults


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
