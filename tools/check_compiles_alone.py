#!/usr/bin/env python3
"""Checks that every header and source under a folder compiles on its own.

The unity build compiles sources in batches, where one file can lean on what an earlier file of
its batch included; a plain build (CMAKE_UNITY_BUILD=OFF) then fails. This check compiles each
file alone, for syntax only: a source as it is, a header through a unit that includes nothing
else (a header included first by its source is not enough: a template the source instantiates
is completed by whatever the source includes later). The compiler and its flags (include
folders, standard, warnings) come after "--":

  check_compiles_alone.py [--jobs N] ROOT [FILE...] -- COMPILER FLAG...

--jobs 0 (the default) runs a compiler on each processor this process may use.

With clang, the standard library's headers that a file reaches through its own includes anyway
are parsed once beforehand, in precompiled headers, instead of once for each file: about half
of each file's time. Which ones a file reaches is read from the #include lines of the project's
headers it includes (the standard headers' own includes are not followed, so a file is never
given a standard header it would not see); files sharing a common set (the headers that at least
some fraction of all files reach) take that set precompiled, and a file lacking one of them is
compiled with nothing before it. What a precompiled set cannot show is a file that uses a
standard name above the line whose includes bring it.

ROOT is the include root (src/); with FILE arguments only those files (paths under ROOT) are
checked. Each file that does not compile is printed with the compiler's first lines; exit status
1 when any does. The count of units and the time taken close the output.
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.M)
STANDARD_HEADER = re.compile(r'[a-z_]+')
# The shares of all files that a standard header must be reached by to go into a precompiled set:
# each gives a set, the larger sets for the files that reach more.
PRECOMPILED_SHARES = (0.8, 0.7, 0.6, 0.5, 0.4)


def units(root, names):
    """The files to check, as paths relative to root, headers and sources alike."""
    if names:
        return sorted(names)
    found = []
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith(('.h', '.cpp')):
                found.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/'))
    return sorted(found)


def standard_headers_reached(root, paths):
    """For each path, the standard headers named by its own #include lines and by those of the
    project headers (under root, or beside the including file) it includes, directly or not."""
    direct = {}

    def read(path):
        if path not in direct:
            standard, project = set(), []
            try:
                with open(os.path.join(root, path), encoding='utf-8', errors='replace') as file:
                    text = file.read()
            except OSError:
                text = ''
            for quote, name in INCLUDE.findall(text):
                if quote == '<':
                    if STANDARD_HEADER.fullmatch(name):
                        standard.add(name)
                    continue
                beside = os.path.normpath(os.path.join(os.path.dirname(path), name)).replace(os.sep, '/')
                if os.path.isfile(os.path.join(root, name)):
                    project.append(name)
                elif os.path.isfile(os.path.join(root, beside)):
                    project.append(beside)
            direct[path] = (standard, project)
        return direct[path]

    reached = {}

    def reach(path):
        if path in reached:
            return reached[path]
        reached[path] = set()  # an include cycle ends here
        standard, project = read(path)
        found = set(standard)
        for name in project:
            found |= reach(name)
        reached[path] = found
        return found

    return {path: reach(path) for path in paths}


def precompiled_sets(reached):
    """The nested sets of standard headers worth precompiling, largest first."""
    counts = {}
    for headers in reached.values():
        for header in headers:
            counts[header] = counts.get(header, 0) + 1
    sets = []
    for share in PRECOMPILED_SHARES:
        chosen = frozenset(h for h, n in counts.items() if n >= share * len(reached))
        if chosen and chosen not in sets:
            sets.append(chosen)
    return sorted(sets, key=len, reverse=True)


def is_clang(compiler):
    run = subprocess.run(compiler + ['--version'], capture_output=True, text=True, check=False)
    return run.returncode == 0 and 'clang' in run.stdout


def precompile(command, headers, folder, index):
    """The flags that put the headers, precompiled, ahead of a unit; None if they fail to build."""
    header = os.path.join(folder, f'standard{index}.h')
    with open(header, 'w', encoding='utf-8') as out:
        out.write('#pragma once\n' + ''.join(f'#include <{name}>\n' for name in sorted(headers)))
    output = header + '.pch'
    run = subprocess.run(command + ['-x', 'c++-header', header, '-o', output], capture_output=True, text=True,
                         check=False)
    return ['-include-pch', output] if run.returncode == 0 and os.path.isfile(output) else None


def compile_alone(root, path, command):
    """None when path compiles alone, else the compiler's output."""
    if path.endswith('.h'):
        run = subprocess.run(command + ['-x', 'c++', '-'], input=f'#include "{path}"\n', capture_output=True,
                             text=True, check=False)
    else:
        run = subprocess.run(command + [os.path.join(root, path)], capture_output=True, text=True, check=False)
    return None if run.returncode == 0 else (run.stdout + run.stderr)


def prefixes(root, paths, compiler, command, pool, folder):
    """For each path, the precompiled standard headers to put ahead of it (clang only)."""
    if not is_clang(compiler):
        return {path: [] for path in paths}
    reached = standard_headers_reached(root, paths)
    sets = precompiled_sets(reached)
    # The precompiled headers are written, so without -fsyntax-only.
    flags = [flag for flag in command if flag != '-fsyntax-only']
    built = list(pool.map(lambda item: (item[1], precompile(flags, item[1], folder, item[0])), enumerate(sets)))
    return {path: next((flags for headers, flags in built if flags and headers <= reached[path]), []) for path in paths}


def main(argv):
    if '--' not in argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    split = argv.index('--')
    options, compiler = argv[1:split], argv[split + 1:]
    jobs, positional = 0, []
    while options:
        option = options.pop(0)
        if option == '--jobs':
            jobs = int(options.pop(0))
        else:
            positional.append(option)
    if not positional or not compiler:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root, names = positional[0], positional[1:]
    if jobs <= 0:
        jobs = len(os.sched_getaffinity(0))
    command = compiler + ['-fsyntax-only', '-I', root]
    start = time.monotonic()
    failed = 0
    paths = units(root, names)
    folder = tempfile.mkdtemp(prefix='skylet-alone-pch-')
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            ahead = prefixes(root, paths, compiler, command, pool, folder)
            results = pool.map(lambda path: (path, compile_alone(root, path, command + ahead[path])), paths)
            for path, output in results:
                if output is not None:
                    failed += 1
                    lines = output.splitlines()
                    print(f'{path} does not compile alone:')
                    print('\n'.join('  ' + line for line in lines[:12]))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    elapsed = time.monotonic() - start
    precompiled = sum(1 for flags in ahead.values() if flags)
    print(f'{len(paths) - failed} of {len(paths)} units compile alone ({elapsed:.0f} s, {jobs} jobs, '
          f'{precompiled} with precompiled standard headers)')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
