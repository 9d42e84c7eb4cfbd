#!/usr/bin/env python3
"""Checks that halvo.sh's package list names what a configured build uses.

Usage: check-packages.py BUILD_DIR PACKAGE...

A machine that happens to have a package installed builds fine even when the
list misses it; a fresh one does not. This takes what the configure step found
(the package directories of the CMake cache, and the .pc files, include
directories and libraries of the pkg-config modules) and asks dpkg which
package owns each. Every owner must be in the list or be pulled in by a listed
package (its dependencies, transitively, among the installed packages).
Exits 1 naming each package that is neither.
"""

import os
import re
import subprocess
import sys
from pathlib import Path

CACHE_ENTRY = re.compile(r"^([A-Za-z0-9_.+-]+):([A-Z]+)=(.*)$")
# A CMake package directory holds its configuration file; the directory itself
# is often shared by several packages, the file is not.
CONFIG_FILE = re.compile(r"^(.+Config|.+-config)\.cmake$")


def read_cache(build_dir):
    entries = {}
    with open(Path(build_dir) / "CMakeCache.txt", encoding="utf-8", errors="replace") as cache:
        for line in cache:
            match = CACHE_ENTRY.match(line.rstrip("\n"))
            if match:
                entries[match.group(1)] = (match.group(2), match.group(3))
    return entries


def system_path(value):
    return value.startswith("/") and not value.endswith("-NOTFOUND") and os.path.exists(value)


def package_dirs(entries, build_dir):
    """(what, path) for every *_DIR entry outside the checkout and build."""
    source = os.path.realpath(entries.get("CMAKE_HOME_DIRECTORY", ("", ""))[1] or build_dir)
    build = os.path.realpath(build_dir)
    found = []
    for name, (kind, value) in sorted(entries.items()):
        if not name.endswith("_DIR") or kind in ("INTERNAL", "STATIC") or not system_path(value):
            continue
        real = os.path.realpath(value)
        if real.startswith(source + os.sep) or real.startswith(build + os.sep):
            continue
        package = name[: -len("_DIR")]
        # The package's own file; plugins of other packages may sit beside it.
        configs = [c for c in (package + "Config.cmake", package.lower() + "-config.cmake")
                   if os.path.isfile(os.path.join(value, c))]
        configs = configs or [c for c in sorted(os.listdir(value)) if CONFIG_FILE.match(c)]
        if configs:
            found += [(name, os.path.join(value, c)) for c in configs]
        else:
            found.append((name, value))
    return found


def pkg_config_paths(entries):
    """(what, path) for the .pc file, include directories and libraries of
    every module pkg_check_modules looked up."""
    found = []
    for name, (_, value) in sorted(entries.items()):
        if not name.startswith("__pkg_config_checked_"):
            continue
        prefix = name[len("__pkg_config_checked_"):]
        module = entries.get(prefix + "_MODULE_NAME", ("", ""))[1]
        if not module:
            continue
        what = "pkg-config " + module
        pc = subprocess.run(["pkg-config", "--path", module], capture_output=True, text=True)
        if pc.returncode == 0 and pc.stdout.strip():
            found.append((what, pc.stdout.strip()))

        def listed(key):
            return [v for v in entries.get(prefix + "_" + key, ("", ""))[1].split(";") if v]

        for include in listed("INCLUDE_DIRS") + listed("INCLUDEDIR"):
            if system_path(include):
                found.append((what, include))
        library_dirs = listed("LIBRARY_DIRS") + listed("LIBDIR")
        for library in listed("LIBRARIES"):
            for directory in library_dirs:
                for candidate in ("lib%s.so" % library, "lib%s.a" % library):
                    path = os.path.join(directory, candidate)
                    if os.path.exists(path):
                        found.append((what, path))
                        break
                else:
                    continue
                break
    return found


def owners(paths):
    """Path -> set of owning packages, asked of dpkg in one call. A path
    dpkg does not know is tried as the file it resolves to and in its other
    merged-/usr spelling."""
    candidates = {}
    for path in paths:
        candidates[path] = {path, os.path.realpath(path)}
        # Merged /usr: packages may list either spelling.
        for spelling in list(candidates[path]):
            if spelling.startswith("/usr/lib/"):
                candidates[path].add(spelling[len("/usr"):])
            elif spelling.startswith("/lib/"):
                candidates[path].add("/usr" + spelling)
    queried = sorted({c for cs in candidates.values() for c in cs})
    result = subprocess.run(["dpkg", "-S"] + queried, capture_output=True, text=True)
    owned = {}
    for line in result.stdout.splitlines():
        if line.startswith("diversion ") or ": " not in line:
            continue
        packages, path = line.split(": ", 1)
        owned.setdefault(path, set()).update(p.strip().split(":")[0] for p in packages.split(","))
    return {path: owned.get(path) or set().union(*(owned.get(c, set()) for c in cs))
            for path, cs in candidates.items()}


def installed_dependencies():
    """Installed package -> the installed packages it needs directly
    (Depends and Pre-Depends; every installed alternative and provider)."""
    fields = "${Package}\t${Status}\t${Provides}\t${Pre-Depends}\t${Depends}\n"
    output = subprocess.run(["dpkg-query", "-W", "-f=" + fields], capture_output=True, text=True, check=True)
    rows = []
    providers = {}
    for line in output.stdout.splitlines():
        package, status, provides, predepends, depends = (line.split("\t") + [""] * 5)[:5]
        if not status.endswith(" installed"):
            continue
        rows.append((package, predepends + "," + depends))
        providers.setdefault(package, set()).add(package)
        for provided in provides.split(","):
            name = bare(provided)
            if name:
                providers.setdefault(name, set()).add(package)
    needs = {}
    for package, relations in rows:
        needed = needs.setdefault(package, set())
        for group in relations.split(","):
            for alternative in group.split("|"):
                needed |= providers.get(bare(alternative), set())
    return needs


def bare(relation):
    """"libfoo:any (>= 1.0)" -> "libfoo"."""
    return relation.strip().split(" ")[0].split("(")[0].split(":")[0].strip()


def covered(listed, needs):
    seen = set()
    pending = [p for p in listed if p in needs]
    while pending:
        package = pending.pop()
        if package in seen:
            continue
        seen.add(package)
        pending.extend(needs.get(package, ()))
    return seen


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    build_dir, listed = argv[1], argv[2:]
    entries = read_cache(build_dir)
    used = package_dirs(entries, build_dir) + pkg_config_paths(entries)
    owned = owners({path for _, path in used})
    reach = covered(listed, installed_dependencies())
    missing = {}
    for what, path in used:
        packages = owned.get(path, set())
        # Not from a package (a local install): nothing the list could name.
        if not packages or packages & reach:
            continue
        for package in sorted(packages):
            missing.setdefault(package, []).append("%s (%s)" % (what, path))
    for package, uses in sorted(missing.items()):
        print("halvo.sh: package %s is used by the build but not in PACKAGES:" % package, file=sys.stderr)
        for use in uses:
            print("  " + use, file=sys.stderr)
    if missing:
        return 1
    print("Package list covers the %d package paths the build uses." % len(used))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
