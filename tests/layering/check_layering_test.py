#!/usr/bin/env python3
"""The layering check holds what it promises: a small src/ tree that keeps its table passes,
and the same tree with one hole put in fails with the fault that names it: a project header
included in angle brackets, a Qt header by another name than <Q...>, a name handed on by a
header of a folder the file may include, a kernel sub-layer that includes a higher one, and two
types of one name in one namespace (in src/ or between src/ and a test)."""

import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layering  # noqa: E402

TABLE = """# Layers

| folder | may include |
|---|---|
| `platform` | — |
| `geomkernel/numerics` | — |
| `geomkernel/curves` | `geomkernel/numerics` |
| `geomkernel` | `geomkernel/curves`, `geomkernel/numerics` |
| `cam` | `geomkernel`, `platform` |
| `importtext` | `platform` |
| `importdwg` | `importtext`, `platform` |
| `exchange` | `importdwg`, `platform` |
| `app` | `cam`, `exchange`, `platform` |
"""

# A tree that keeps the table, with what must not be taken for a hole: Qt headers in qt/
# folders, system headers that start with q, kernel sub-layers included from outside the
# kernel, and names of a header app may not include that main.cpp only meets as a member, in
# a comment or in a string, or as an outside library's type that header only forward-declares.
CLEAN = {
    'platform/Paths.h': '#pragma once\nnamespace orvel {\nint ProgramPath();\n}\n',
    'platform/qt/QtUi.cpp': '#include <QString>\n#include <qglobal.h>\n#include <QtCore/qstring.h>\n'
                            '#include "platform/Paths.h"\n',
    'geomkernel/numerics/GeoPoint.h': '#pragma once\nnamespace orvel {\nstruct GeoPoint {\n'
                                      '  double x, y;\n};\n}\n',
    'geomkernel/numerics/GeoXform.cpp': '#include "geomkernel/numerics/GeoPoint.h"\n',
    'geomkernel/curves/GeoLine.h': '#pragma once\n#include "geomkernel/numerics/GeoPoint.h"\n'
                                   'namespace orvel {\nstruct GeoLine {\n  GeoPoint a, b;\n};\n}\n',
    'geomkernel/KernelOwners.h': '#pragma once\n#include "geomkernel/curves/GeoLine.h"\n',
    'cam/Mill.cpp': '#include <queue>\n#include <sys/queue.h>\n#include <quadmath.h>\n'
                    '#include "geomkernel/KernelOwners.h"\n#include <geomkernel/curves/GeoLine.h>\n'
                    '#include "platform/Paths.h"\n',
    'importtext/Geometry.h': '#pragma once\nnamespace orvel {\nstruct TFPoint {\n  double x;\n};\n}\n',
    'importdwg/WarmUp.h': '#pragma once\n#include "importtext/Geometry.h"\nnamespace orvel {\n'
                          'struct FT_LibraryRec_;\nclass WarmUp {\n public:\n  WarmUp();\n  void Wait();\n'
                          '  void WarmUpImports();\n};\nvoid WarmUpImports();\n}\n',
    'importdwg/WarmUp.cpp': '#include "importdwg/WarmUp.h"\nnamespace orvel {\n'
                            'WarmUp::WarmUp() {}\nvoid WarmUp::Wait() {}\n'
                            'void WarmUp::WarmUpImports() {}\nvoid WarmUpImports() {}\n}\n',
    'exchange/ModelImport.h': '#pragma once\n#include "importdwg/WarmUp.h"\nnamespace orvel {\n'
                              'class ModelWarmUp {\n public:\n  void Wait();\n'
                              '  WarmUp* warmUp;\n};\nint ImportModel(const char* name);\n}\n',
    'app/qt/main.cpp': '#include <QApplication>\n#include <ft2build.h>\n'
                       '#include "exchange/ModelImport.h"\n'
                       '// Held while the WarmUp runs.\nint main() {\n'
                       '  orvel::ModelWarmUp held;\n  held.Wait();\n'
                       '  held.warmUp->WarmUpImports();\n  FT_LibraryRec_* none = nullptr;\n'
                       '  return orvel::ImportModel("WarmUp");\n}\n',
    'app/Start.cpp': '#include "exchange/ModelImport.h"\n#include "platform/Paths.h"\n'
                     'int Start() { return orvel::ProgramPath(); }\n',
}

# What each library links, as CMake writes it: a kernel sub-layer is part of orvel_geomkernel.
# The hole cases leave the links out, so that each shows only the fault it puts in.
LINKS = ('orvel_platform:\norvel_geomkernel:\norvel_cam:orvel_platform;orvel_geomkernel\n'
         'orvel_importtext:\norvel_importdwg:orvel_importtext\norvel_exchange:orvel_importdwg\n'
         'orvel_app:orvel_platform;orvel_exchange\n')

# A Qt of its own, so that the test does not depend on the Qt installed.
QT_HEADERS = ['QtCore/qglobal.h', 'QtCore/qstring.h', 'QtCore/QString', 'QtCore/QtCore',
              'QtWidgets/qwidget.h', 'QtWidgets/QWidget', 'QtWidgets/QtWidgets']


class Tree:
    """A src/ tree, its table and its links in a temporary folder."""

    def __init__(self, files, table=TABLE, links=None, tests=None):
        self.folder = tempfile.TemporaryDirectory()
        root = self.folder.name
        self.src = os.path.join(root, 'src')
        for rel, text in files.items():
            write(os.path.join(self.src, rel), text)
        # Code beside src/ that programs link with it (a test folder).
        self.tests = os.path.join(root, 'tests')
        for rel, text in (tests or {}).items():
            write(os.path.join(self.tests, rel), text)
        self.table = write(os.path.join(root, 'ARCHITECTURE.md'), table)
        self.links = write(os.path.join(root, 'links.txt'), links) if links else None
        self.qt = os.path.join(root, 'qt6')
        for rel in QT_HEADERS:
            write(os.path.join(self.qt, rel), '')

    def check(self, qt=True):
        return check_layering.check(self.src, self.table, self.links, self.qt if qt else None,
                                    [self.tests])

    def main(self):
        out = io.StringIO()
        with redirect_stdout(out):
            code = check_layering.main(['check_layering.py', '--qt-headers', self.qt,
                                        '--also', self.tests, self.src, self.table] +
                                       ([self.links] if self.links else []))
        return code, out.getvalue()

    def close(self):
        self.folder.cleanup()


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)
    return path


def with_line(rel, line):
    """The clean tree with a line added at the end of one file (a new file when it has none),
    and that line's number."""
    files = dict(CLEAN)
    files[rel] = files.get(rel, '') + line + '\n'
    return files, files[rel].count('\n')


class LayeringCheckTest(unittest.TestCase):

    def assertEachFaults(self, cases, extra=None):
        """Each case (file, line, fault) put alone into the clean tree (with the extra files)
        gives that one fault, at that line."""
        for rel, line, fault in cases:
            with self.subTest(line=line, file=rel):
                files, number = with_line(rel, line)
                files.update(extra or {})
                self.assertEqual(self.faults(files), ['src/%s:%d: %s' % (rel, number, fault)])

    def faults(self, files, **kwargs):
        tree = Tree(files, **{k: v for k, v in kwargs.items() if k != 'qt'})
        try:
            return tree.check(qt=kwargs.get('qt', True))
        finally:
            tree.close()

    def test_clean_tree_holds(self):
        self.assertEqual(self.faults(CLEAN), [])
        self.assertEqual(self.faults(CLEAN, links=LINKS), [])
        tree = Tree(CLEAN, links=LINKS)
        try:
            code, out = tree.main()
        finally:
            tree.close()
        self.assertEqual((code, out), (0, 'layering holds\n'))

    def test_project_header_in_angle_brackets_is_checked_as_a_quoted_one(self):
        cases = [
            ('app/Start.cpp', '#include <importdwg/WarmUp.h>',
             'app may not include importdwg (<importdwg/WarmUp.h>)'),
            ('app/Start.cpp', '#include "importdwg/WarmUp.h"',
             'app may not include importdwg ("importdwg/WarmUp.h")'),
            ('platform/Paths.h', '#include <exchange/ModelImport.h>',
             'platform may not include exchange (<exchange/ModelImport.h>)'),
        ]
        self.assertEachFaults(cases)

    def test_angle_brackets_close_a_ring_of_files(self):
        files, _ = with_line('platform/Paths.h', '#include <platform/Ring.h>')
        files['platform/Ring.h'] = '#include <platform/Paths.h>\n'
        self.assertIn('files that include each other: src/platform/Paths.h, src/platform/Ring.h',
                      self.faults(files))

    def test_qt_header_by_any_name_outside_qt_folders(self):
        headers = ['qglobal.h', 'qstring.h', 'qwidget.h', 'QtCore/qglobal.h', 'QtCore',
                   'QtWidgets', 'QtWidgets/QWidget', 'QString', 'qt6/QtCore/QString']
        self.assertEachFaults([(rel, '#include <%s>' % header,
                                'Qt header <%s> outside a qt/ folder' % header)
                               for rel in ('app/Start.cpp', 'geomkernel/numerics/GeoPoint.h')
                               for header in headers])

    def test_lowercase_qt_header_known_without_the_installed_headers(self):
        # Without Qt's headers to read, any lowercase <q....h> without a folder counts as Qt's
        # (the clean tree's <quadmath.h> too, which the list of Qt's headers tells apart);
        # <queue> and <sys/queue.h> still do not.
        quadmath = 'src/cam/Mill.cpp:3: Qt header <quadmath.h> outside a qt/ folder'
        files, number = with_line('app/Start.cpp', '#include <qglobal.h>')
        self.assertEqual(self.faults(files, qt=False), [
            'src/app/Start.cpp:%d: Qt header <qglobal.h> outside a qt/ folder' % number, quadmath])
        files, _ = with_line('app/Start.cpp', '#include <queue>\n#include <sys/queue.h>')
        self.assertEqual(self.faults(files, qt=False), [quadmath])

    def test_name_handed_on_by_a_header_of_another_folder(self):
        through = 'which it may not include, through exchange/ModelImport.h'
        cases = [
            ('app/qt/main.cpp', 'const orvel::WarmUp warmUp;',
             'app/qt uses WarmUp of importdwg/WarmUp.h, ' + through),
            ('app/Start.cpp', 'void Go() { orvel::WarmUpImports(); }',
             'app uses WarmUpImports of importdwg/WarmUp.h, ' + through),
            ('app/Start.cpp', 'using namespace orvel;\nTFPoint Origin() { return TFPoint{0}; }',
             'app uses TFPoint of importtext/Geometry.h, ' + through + ', importdwg/WarmUp.h'),
        ]
        self.assertEachFaults(cases)

    def test_name_of_a_folder_it_may_include_is_no_handed_on_name(self):
        # The same name declared by exchange itself is exchange's to hand out.
        files, _ = with_line('app/qt/main.cpp', 'int Wait() { return orvel::WarmUpImports(); }')
        files['exchange/ModelImport.h'] = files['exchange/ModelImport.h'].replace(
            'int ImportModel', 'int WarmUpImports();\nint ImportModel')
        self.assertEqual(self.faults(files), [])

    def test_kernel_sub_layers_include_only_lower_ones(self):
        cases = [
            ('geomkernel/numerics/GeoXform.cpp', '#include "geomkernel/curves/GeoLine.h"',
             'geomkernel/numerics may not include geomkernel/curves ("geomkernel/curves/GeoLine.h")'),
            ('geomkernel/numerics/GeoXform.cpp', '#include <geomkernel/curves/GeoLine.h>',
             'geomkernel/numerics may not include geomkernel/curves (<geomkernel/curves/GeoLine.h>)'),
            ('geomkernel/curves/GeoLine.cpp', '#include "geomkernel/KernelOwners.h"',
             'geomkernel/curves may not include geomkernel ("geomkernel/KernelOwners.h")'),
            ('geomkernel/numerics/GeoXform.cpp', '#include "cam/Mill.h"',
             'geomkernel/numerics may not include cam ("cam/Mill.h")'),
        ]
        self.assertEachFaults(cases, extra={'cam/Mill.h': '#pragma once\n'})

    def test_kernel_name_handed_on_from_a_higher_sub_layer(self):
        # numerics gets GeoLine through a header of its own that includes curves: the include
        # is one fault, the use of GeoLine through it another.
        files, number = with_line('geomkernel/numerics/GeoXform.cpp',
                                  '#include "geomkernel/numerics/Mirror.h"\n'
                                  'orvel::GeoLine Axis();')
        files['geomkernel/numerics/Mirror.h'] = '#include "geomkernel/curves/GeoLine.h"\n'
        self.assertEqual(self.faults(files), [
            'src/geomkernel/numerics/Mirror.h:1: geomkernel/numerics may not include '
            'geomkernel/curves ("geomkernel/curves/GeoLine.h")',
            'src/geomkernel/numerics/GeoXform.cpp:%d: geomkernel/numerics uses GeoLine of '
            'geomkernel/curves/GeoLine.h, which it may not include, through '
            'geomkernel/numerics/Mirror.h' % number])

    def test_kernel_sub_folder_without_a_row(self):
        files = dict(CLEAN)
        files['geomkernel/loops/GeoLoop.h'] = '#include "geomkernel/curves/GeoLine.h"\n'
        tree = Tree(files)
        try:
            self.assertEqual(tree.check(), ['src/geomkernel/loops: folder missing from the table in '
                                            + tree.table])
        finally:
            tree.close()

    def test_kernel_sub_layers_link_as_the_kernel_library(self):
        self.assertEqual(self.faults(CLEAN, links=LINKS.replace(';orvel_geomkernel', '')),
                         ['orvel_cam includes geomkernel but does not link it'])

    def test_two_types_of_one_name_in_one_namespace(self):
        # Each case adds one file to the clean tree (whose importtext/Geometry.h defines
        # orvel::TFPoint): a second definition of a name in a namespace is a fault at it.
        again = 'orvel::TFPoint is defined in src/importtext/Geometry.h:3 too: two types of one name in one namespace'
        cases = [
            ('struct', 'platform/Point.h', 'namespace orvel {\nstruct TFPoint {\n  int x;\n};\n}\n',
             ['src/platform/Point.h:2: ' + again]),
            ('class template, final, with a base', 'platform/Point.h',
             'namespace orvel {\ntemplate <class T>\nclass TFPoint final : public T {\n};\n}\n',
             ['src/platform/Point.h:3: ' + again]),
            ('enum class in a qualified namespace', 'platform/Point.h',
             'namespace orvel { namespace importtext {\nstruct Mode {};\n} }\n',
             ['src/platform/Point.h:2: orvel::importtext::Mode is defined in src/importtext/Geometry.h:8 '
              'too: two types of one name in one namespace']),
            ('union in a .cpp file', 'platform/Point.cpp',
             'namespace orvel {\nunion TFPoint { int a; };\n}\n',
             ['src/platform/Point.cpp:2: ' + again]),
            ('nested class defined out of its class', 'importtext/Impl.cpp',
             'namespace orvel {\nstruct GeoPoint::Impl {};\n}\n'
             'namespace orvel {\nstruct GeoPoint::Impl {};\n}\n', []),
            ('another namespace', 'platform/Point.h', 'namespace tools {\nstruct TFPoint {};\n}\n', []),
            ('unnamed namespace', 'platform/Point.cpp', 'namespace orvel {\nnamespace {\n'
             'struct TFPoint {};\n}\n}\n', []),
            ('nested class', 'platform/Point.h', 'namespace orvel {\nclass Paths {\n'
             '  struct TFPoint {};\n};\n}\n', []),
            ('specialisation', 'platform/Point.h', 'namespace orvel {\ntemplate <class T> struct Hash {};\n'
             'template <> struct Hash<int> {};\n}\ntemplate <> struct orvel::Hash<long> {};\n', []),
            ('forward declaration and use', 'platform/Point.h', 'namespace orvel {\nstruct TFPoint;\n'
             'struct TFPoint* Make();\nvoid Take(const struct TFPoint&);\n}\n', []),
            ('class in a function body', 'platform/Point.cpp', 'namespace orvel {\n'
             'int Size() {\n  struct TFPoint { int x; };\n  return sizeof(TFPoint);\n}\n}\n', []),
            ('#if branches of one file', 'platform/Twice.h', 'namespace tools {\n#if 1\n'
             'struct Twice { int x; };\n#else\nstruct Twice { long x; };\n#endif\n}\n', []),
        ]
        for what, rel, text, faults in cases:
            with self.subTest(what):
                files = dict(CLEAN)
                files[rel] = files.get(rel, '') + text
                files['importtext/Geometry.h'] += 'namespace orvel::importtext {\nenum class Mode : int { A };\n}\n'
                self.assertEqual(self.faults(files), faults)

    def test_type_of_a_test_named_as_one_of_src(self):
        tests = {'cam/MillTest.cpp': 'namespace orvel {\nstruct GeoLine {\n  int a;\n};\n}\n',
                 'cam/PostTest.cpp': 'namespace orvel::test::post_test {\nstruct GeoLine {};\n}\n'}
        self.assertEqual(self.faults(CLEAN, tests=tests), [
            'tests/cam/MillTest.cpp:2: orvel::GeoLine is defined in src/geomkernel/curves/GeoLine.h:4 '
            'too: two types of one name in one namespace'])

    def test_a_hole_fails_the_run(self):
        files, _ = with_line('app/Start.cpp', '#include <qglobal.h>')
        tree = Tree(files)
        try:
            code, out = tree.main()
        finally:
            tree.close()
        self.assertEqual(code, 1)
        self.assertTrue(out.endswith('1 layering fault(s)\n'), out)


if __name__ == '__main__':
    unittest.main()
