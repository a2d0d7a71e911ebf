#!/usr/bin/env python3
"""The compile-alone check on a small tree of its own: a header that leans on what its source
includes after it, and a source that leans on a header it does not include, are named; a tree
whose files include what they use passes; under clang, a file is given no precompiled standard
header that its own includes do not reach."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'check_compiles_alone.py')
COMPILER = os.environ.get('CXX') or shutil.which('c++') or 'c++'

HOLDER = '''#pragma once
template <class T> struct Holder {
    T* pointer = nullptr;
    ~Holder() { pointer->Release(); }
};
'''
THING = '''#pragma once
struct Thing {
    void Release() {}
};
'''


class CheckCompilesAloneTest(unittest.TestCase):
    def run_check(self, files):
        root = tempfile.mkdtemp(prefix='skylet-alone-')
        self.addCleanup(shutil.rmtree, root, True)
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w', encoding='utf-8') as out:
                out.write(text)
        return subprocess.run([sys.executable, CHECK, root, '--', COMPILER, '-std=c++20'],
                              capture_output=True, text=True, check=False)

    def test_a_header_completed_only_by_what_its_source_includes_later_is_named(self):
        run = self.run_check({
            'Lib/Holder.h': HOLDER,
            'Lib/Thing.h': THING,
            # A holder of a thing known only by name, ended here: its destructor, made at the end
            # of the unit, needs the whole thing.
            'Lib/Owner.h': '#pragma once\n#include "Lib/Holder.h"\nstruct Thing;\n'
                           'inline void End(Holder<Thing>& holder) { holder.~Holder(); }\n',
            'Lib/Owner.cpp': '#include "Lib/Owner.h"\n#include "Lib/Thing.h"\n',
        })
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertIn('Lib/Owner.h does not compile alone', run.stdout)
        self.assertNotIn('Lib/Owner.cpp does not', run.stdout)
        self.assertIn('3 of 4 units compile alone', run.stdout)

    def test_a_source_that_uses_what_it_does_not_include_is_named(self):
        run = self.run_check({
            'Lib/Thing.h': THING,
            'Lib/User.cpp': 'void Use(Thing& thing) { thing.Release(); }\n',
        })
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertIn('Lib/User.cpp does not compile alone', run.stdout)

    def test_files_that_include_what_they_use_pass(self):
        files = {
            'Lib/Holder.h': HOLDER,
            'Lib/Thing.h': THING,
            'Lib/Names.h': '#pragma once\n#include <string>\n#include <vector>\n'
                           'using Names = std::vector<std::string>;\n',
            'Lib/Owner.h': '#pragma once\n#include "Lib/Holder.h"\n#include "Lib/Thing.h"\n'
                           'struct Owner { Holder<Thing> held; };\n',
            'Lib/Owner.cpp': '#include "Lib/Owner.h"\nOwner owner;\n',
        }
        run = self.run_check(files)
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertIn('5 of 5 units compile alone', run.stdout)

    def test_a_file_is_given_no_precompiled_standard_header_it_does_not_reach(self):
        version = subprocess.run([COMPILER, '--version'], capture_output=True, text=True, check=False)
        if 'clang' not in version.stdout:
            self.skipTest('standard headers are precompiled under clang only')
        names = '#include "Lib/Names.h"\nNames names;\n'
        run = self.run_check({
            'Lib/Names.h': '#pragma once\n#include <string>\n#include <vector>\n'
                           'using Names = std::vector<std::string>;\n',
            'Lib/A.cpp': names,
            'Lib/B.cpp': names,
            'Lib/C.cpp': names,
            # Every other file reaches <string>, this one does not include it.
            'Lib/Loose.cpp': 'std::string loose;\n',
        })
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertIn('Lib/Loose.cpp does not compile alone', run.stdout)
        self.assertIn('4 of 5 units compile alone', run.stdout)
        self.assertIn('4 with precompiled standard headers', run.stdout)


if __name__ == '__main__':
    unittest.main()
