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

ROOT is the include root (src/); with FILE arguments only those files (paths under ROOT) are
checked. Each file that does not compile is printed with the compiler's first lines; exit status
1 when any does. The count of units and the time taken close the output.
"""
import concurrent.futures
import os
import subprocess
import sys
import time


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


def compile_alone(root, path, command):
    """None when path compiles alone, else the compiler's output."""
    if path.endswith('.h'):
        run = subprocess.run(command + ['-x', 'c++', '-'], input=f'#include "{path}"\n', capture_output=True,
                             text=True, check=False)
    else:
        run = subprocess.run(command + [os.path.join(root, path)], capture_output=True, text=True, check=False)
    return None if run.returncode == 0 else (run.stdout + run.stderr)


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
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = pool.map(lambda path: (path, compile_alone(root, path, command)), paths)
        for path, output in results:
            if output is not None:
                failed += 1
                lines = output.splitlines()
                print(f'{path} does not compile alone:')
                print('\n'.join('  ' + line for line in lines[:12]))
    elapsed = time.monotonic() - start
    print(f'{len(paths) - failed} of {len(paths)} units compile alone ({elapsed:.0f} s, {jobs} jobs)')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
