#!/usr/bin/env python3
"""Checks the layering of src/ against the table in docs/ARCHITECTURE.md.

Fails (exit 1, one line per fault) on:
  - a folder of src/ the table does not name (a sub-folder with a row of its own, such as
    geomkernel/curves, is a layer like a folder, and then every sub-folder of its subsystem
    needs a row), or a table whose folders include each other in a ring;
  - an include of a header of src/ (#include "folder/..." or #include <folder/...>) from one
    folder into another the table does not allow;
  - a Qt header included outside a qt/ folder, by any of its names: <QString>, <QtCore>,
    <QtCore/qstring.h>, <qt6/QtCore/QString> or the lowercase <qstring.h> (the lowercase names
    are those of the Qt headers in QT_HEADERS_DIR; without it, any <q....h> without a folder);
  - a file that uses a name declared in a header of a folder it may not include, which it gets
    through a header of a folder it may include (a header that hands on another folder's header);
  - a ring of files that include each other;
  - a library that does not link a folder it includes, or links one it does not include
    (its direct link list, as CMake wrote it at configure time);
  - two classes, structs, unions or enums of one name defined in one namespace by two files of
    src/ or of the folders given with --also (tests, tools, benchmarks): programs link both, and
    the linker keeps one of their inline member functions for both.

Usage: check_layering.py [--qt-headers QT_HEADERS_DIR] [--also DIR]... SRC_DIR ARCHITECTURE_MD
                         [LINKS_FILE]
"""

import argparse
import os
import re
import sys
from collections import deque

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_ENDINGS = ('.h', '.hpp', '.cpp', '.cc', '.inc')
# Sub-folders that form a layer of their own: the Qt side of a subsystem and the headless platform.
SIDE_FOLDERS = ('qt', 'headless')
# What a lowercase Qt header looks like when the installed headers cannot be read.
QT_LOWERCASE_HEADER = re.compile(r'q[a-z0-9_]*\.h')
# A Qt module's folder (QtCore, QtWidgets, Qt3DCore) or the folder above them (qt6).
QT_MODULE_FOLDER = re.compile(r'Qt[A-Z0-9]\w*')
QT_TOP_FOLDER = re.compile(r'qt\d*')


def folder_of(rel, layers=frozenset()):
    """The layer a file belongs to: its first folder below src/, plus qt/ or headless/ when it
    sits in one, or plus its sub-folder when the table gives that sub-folder a row of its own
    (layers); any other sub-folder belongs to its subsystem."""
    parts = rel.split('/')
    if len(parts) > 2 and (parts[1] in SIDE_FOLDERS or parts[0] + '/' + parts[1] in layers):
        return parts[0] + '/' + parts[1]
    return parts[0]


def base_of(folder):
    return folder.split('/')[0]


def library_of(folder):
    """The folder whose library holds a layer: a subsystem's sub-layers are built into it."""
    base = base_of(folder)
    side = folder[len(base) + 1:]
    return folder if side in SIDE_FOLDERS else base


def layers_of(table):
    """The table's rows that name a sub-folder of a subsystem (not a qt/ or headless/ side)."""
    return frozenset(name for name in table
                     if '/' in name and name.split('/', 1)[1] not in SIDE_FOLDERS)


def read_table(path):
    """{folder: set of folders it may include} from the table headed | folder | may include |."""
    table = {}
    in_table = False
    with open(path, encoding='utf-8') as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip('|').split('|')]
            if not line.lstrip().startswith('|'):
                in_table = False
                continue
            if [c.lower() for c in cells[:2]] == ['folder', 'may include']:
                in_table = True
                continue
            if not in_table or set(cells[0]) <= set('-: '):
                continue
            names = re.findall(r'`([^`]+)`', cells[0])
            if len(names) != 1:
                continue
            table[names[0]] = set(re.findall(r'`([^`]+)`', cells[1])) if len(cells) > 1 else set()
    return table


def allowed(table, src, dst):
    """Whether folder src may include folder dst: its own folder, what its subsystem may include,
    and for qt/ folders the qt/ folders of those; headless/ stands beside qt/ and includes none.
    A folder named in a row covers its sub-layers: what may include geomkernel may include
    geomkernel/curves."""
    if src == dst:
        return True
    base = base_of(src)
    side = src[len(base) + 1:] if src != base else ''
    if side in SIDE_FOLDERS:
        reach = {base} | table.get(base, set())
    else:
        reach = table.get(src, set())
    if dst in reach or (library_of(dst) != dst and any(dst.startswith(r + '/') for r in reach)):
        return True
    return side == 'qt' and dst.endswith('/qt') and base_of(dst) in reach | {base}


def read_qt_headers(path):
    """The lowercase names of the Qt headers below path (the folder that holds QtCore and the
    other modules, or one module's folder); None when there are none."""
    if not path or not os.path.isdir(path):
        return None
    names = set()
    for root, dirs, files in os.walk(path):
        names.update(name for name in files if name.startswith('q'))
    return names or None


def is_qt_header(name, qt_names):
    """Whether <name> is a Qt header: a capitalised Qt name (<QString>, <QtCore>,
    <QtCore/qstring.h>), a path through a Qt module's folder (<qt6/QtCore/QString>), or a
    lowercase Qt header (<qstring.h>, not <queue> or <sys/queue.h>)."""
    parts = name.split('/')
    if parts[0].startswith('Q'):
        return True
    if len(parts) > 1:
        return QT_TOP_FOLDER.fullmatch(parts[0]) is not None and any(
            QT_MODULE_FOLDER.fullmatch(p) for p in parts[1:-1])
    if qt_names is not None:
        return name in qt_names
    return QT_LOWERCASE_HEADER.fullmatch(name) is not None


def scan(src_dir):
    """{relative path: [(line number, kind, name)]} for every source file below src_dir."""
    files = {}
    for root, dirs, names in os.walk(src_dir):
        dirs.sort()
        for name in sorted(names):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src_dir).replace(os.sep, '/')
            includes = []
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m:
                        includes.append((number, m.group(1), m.group(2)))
            files[rel] = includes
    return files


def resolve(files, rel, kind, name):
    """The file of src/ an include names: a quoted one beside the includer first, then from src/;
    one in angle brackets only from src/ (the one include folder of ours)."""
    if kind == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(rel), name)).replace(os.sep, '/')
        if beside in files:
            return beside
    name = os.path.normpath(name).replace(os.sep, '/')
    return name if name in files else None


def rings(graph):
    """Strongly connected groups of more than one node (or a node that reaches itself)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(start):
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph[nxt]))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    group.append(top)
                    if top == node:
                        break
                if len(group) > 1 or node in graph[node]:
                    found.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


# --- Names a header declares and names a file uses -------------------------------------------
#
# A light reading of C++, enough for the question "does this file use a name that header
# declares": comments, strings, characters and preprocessor lines are blanked (their line
# breaks kept), numbers stay whole (1'000 is no character), the rest is cut into tokens.

BLANKED = re.compile(r'''
    (?P<number> (?<![\w.]) \.?\d[\w'.]* )
  | //[^\n]*
  | /\*.*?\*/
  | (?<![\w]) (?:u8|u|U|L)? R"(?P<delim>[^()\\\s]{0,16})\(.*?\)(?P=delim)"
  | (?<![\w]) (?:u8|u|U|L)? "(?:\\.|[^"\\\n])*"
  | (?<![\w]) (?:u8|u|U|L)? '(?:\\.|[^'\\\n])*'
  | ^[ \t]*\#(?:\\\n|[^\n])*
''', re.S | re.M | re.X)
TOKEN = re.compile(r'[A-Za-z_]\w*|\d[\w\'.]*|::|->|\S')
IDENTIFIER = re.compile(r'[A-Za-z_]\w*')
KEYWORDS = frozenset('''
    alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
    char32_t class compl concept const consteval constexpr constinit const_cast continue
    co_await co_return co_yield decltype default delete do double dynamic_cast else enum
    explicit export extern false final float for friend goto if inline int long mutable
    namespace new noexcept not not_eq nullptr operator or or_eq override private protected
    public register reinterpret_cast requires return short signed sizeof static static_assert
    static_cast struct switch template this thread_local throw true try typedef typeid typename
    union unsigned using virtual void volatile wchar_t while xor xor_eq
'''.split())
CLASS_KEYS = ('class', 'struct', 'union')
SPECIFIERS = frozenset(('export', 'extern', 'inline', 'static', 'constexpr', 'consteval',
                        'constinit', 'virtual', 'explicit', 'friend'))


def tokens_of(text):
    """[(token, line number)] of a C++ text."""
    def blank(m):
        return m.group(0) if m.group('number') else ' ' + '\n' * m.group(0).count('\n')
    text = BLANKED.sub(blank, text)
    out, line, last = [], 1, 0
    for m in TOKEN.finditer(text):
        line += text.count('\n', last, m.start())
        last = m.start()
        out.append((m.group(0), line))
    return out


def without_template_heads(stmt):
    """The statement without its leading template<...> heads and [[attributes]]."""
    i = 0
    while i < len(stmt):
        if stmt[i] == 'template' and i + 1 < len(stmt) and stmt[i + 1] == '<':
            depth, i = 0, i + 1
            while i < len(stmt):
                depth += {'<': 1, '>': -1}.get(stmt[i], 0)
                i += 1
                if depth == 0:
                    break
        elif stmt[i] == '[' and i + 1 < len(stmt) and stmt[i + 1] == '[':
            while i < len(stmt) and not (stmt[i] == ']' and i > 0 and stmt[i - 1] == ']'):
                i += 1
            i += 1
        else:
            break
    return stmt[i:]


def declared_name(stmt):
    """(kind, name) a statement at namespace or class scope declares, its body not counted:
    'namespace' for namespace heads and extern "C" blocks; 'type' for a class, struct, union or
    enum, a using-alias or a typedef; 'head' for a bare "class X" (a definition before "{", a
    forward declaration before ";"); 'function' for a function; (None, None) for anything
    else."""
    s = without_template_heads(stmt)
    if not s:
        return None, None
    if s[0] == 'namespace' or s[:2] == ['inline', 'namespace']:
        return 'namespace', None
    if s == ['extern']:
        return 'namespace', None
    if s[0] == 'friend':
        return None, None
    if s[0] == 'using':
        return ('type', s[1]) if len(s) > 2 and s[2] == '=' and IDENTIFIER.fullmatch(s[1]) else (None, None)
    if 'typedef' in s:
        for i in range(len(s) - 2):
            if s[i] == '(' and s[i + 1] == '*' and IDENTIFIER.fullmatch(s[i + 2]):
                return 'type', s[i + 2]
        names = [t for t in s if IDENTIFIER.fullmatch(t) and t not in KEYWORDS]
        return ('type', names[-1]) if names else (None, None)
    while s and s[0] in SPECIFIERS:
        s = s[1:]
    if s and (s[0] in CLASS_KEYS or s[0] == 'enum'):
        rest = s[2:] if s[0] == 'enum' and len(s) > 1 and s[1] in CLASS_KEYS else s[1:]
        rest = without_template_heads(rest)
        if not rest or not IDENTIFIER.fullmatch(rest[0]) or rest[0] in KEYWORDS:
            return None, None
        # Before ";", "class X" declares only that X is a class: the name belongs where X is
        # defined. Before "{" it is the definition.
        return ('head' if len(rest) == 1 else 'type'), rest[0]
    depth = 0
    for i, t in enumerate(s):
        if t == '=':
            return None, None
        if t == '<':
            depth += 1
        elif t == '>':
            depth -= 1
        elif t == '(' and depth <= 0:
            name = s[i - 1] if i > 0 else ''
            before = s[i - 2] if i > 1 else ''
            if (IDENTIFIER.fullmatch(name) and name not in KEYWORDS and
                    before not in ('::', '~', '.', '->', 'operator')):
                return 'function', name
            return None, None
    return None, None


def skip_block(toks, i):
    """The index after the brace that closes the one at toks[i]."""
    depth = 0
    while i < len(toks):
        if toks[i][0] == '{':
            depth += 1
        elif toks[i][0] == '}':
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def type_head_name(stmt):
    """The name a class, struct, union or enum head defines (qualified when it defines a nested
    class out of its class, A::B), None for a specialisation (hash<A>) or no name at all."""
    s = without_template_heads(stmt)
    while s and s[0] in SPECIFIERS:
        s = s[1:]
    if not s or s[0] not in CLASS_KEYS + ('enum',):
        return None
    s = s[2:] if s[0] == 'enum' and len(s) > 1 and s[1] in CLASS_KEYS else s[1:]
    # The head ends at the base clause or the enum's underlying type; its name is the last
    # (qualified) name before that, past attributes, alignas and export macros.
    for i, t in enumerate(s):
        if t == ':':
            s = s[:i]
            break
    if s and s[-1] == 'final':
        s = s[:-1]
    if '<' in s or not s or not IDENTIFIER.fullmatch(s[-1]) or s[-1] in KEYWORDS:
        return None
    j = len(s) - 1
    while j >= 2 and s[j - 1] == '::' and IDENTIFIER.fullmatch(s[j - 2]) and s[j - 2] not in KEYWORDS:
        j -= 2
    return ''.join(s[j:])


class Declarations:
    """What one file declares: names at namespace scope (ns), names at class scope (members),
    the namespaces it opens, and the classes, structs, unions and enums it defines at namespace
    scope outside unnamed namespaces (defined: (namespace, name, line))."""

    def __init__(self, toks):
        self.ns, self.members, self.namespaces = set(), set(), set()
        self.defined = []
        # For every open brace that opens a scope: ('ns', the namespace's name, '' for
        # extern "C" and None for an unnamed namespace) or ('class', None).
        scopes = []
        stmt = []
        i = 0
        while i < len(toks):
            t, line = toks[i]
            if t == '{':
                kind, name = declared_name(stmt)
                if kind in ('type', 'head'):
                    self.define(stmt, scopes, line)
                if kind == 'namespace':
                    names = [x for x in stmt if IDENTIFIER.fullmatch(x) and x not in KEYWORDS]
                    self.namespaces.update(names)
                    scopes.append(('ns', '::'.join(names) if names or stmt == ['extern'] else None))
                    stmt = []
                elif kind in ('type', 'head') and without_template_heads(stmt)[0] != 'enum':
                    self.add(name, scopes)
                    scopes.append(('class', None))
                    stmt = []
                else:
                    if name:
                        self.add(name, scopes)
                    i = skip_block(toks, i)
                    # A function's body ends it (an operator's too, whose name is not taken);
                    # an enum's body or an initializer goes on to ";".
                    body = kind == 'function' or ('(' in stmt and '=' not in stmt)
                    stmt = [] if body else stmt + ['{}']
                    continue
            elif t == '}':
                if scopes:
                    scopes.pop()
                stmt = []
            elif t == ';':
                kind, name = declared_name(stmt)
                if name and kind != 'head':
                    self.add(name, scopes)
                stmt = []
            elif t == ':' and len(stmt) == 1 and stmt[0] in ('public', 'protected', 'private'):
                stmt = []
            else:
                stmt.append(t)
            i += 1

    def add(self, name, scopes):
        (self.ns if all(kind == 'ns' for kind, _ in scopes) else self.members).add(name)

    def define(self, stmt, scopes, line):
        """Notes the type stmt's body defines, unless it is a specialisation or lies in a class
        or an unnamed namespace (names no other file can reach)."""
        name = type_head_name(stmt)
        if name and all(kind == 'ns' and ns is not None for kind, ns in scopes):
            self.defined.append(('::'.join(ns for _, ns in scopes if ns), name, line))


def used_names(toks, namespaces):
    """{name: first line} of the identifiers a file uses unqualified or qualified by a namespace
    (not a member after . or ->, nor a name qualified by a class)."""
    used = {}
    for i, (t, line) in enumerate(toks):
        if not IDENTIFIER.fullmatch(t) or t in KEYWORDS or t in used:
            continue
        before = toks[i - 1][0] if i > 0 else ''
        if before in ('.', '->'):
            continue
        if before == '::' and i > 1 and IDENTIFIER.fullmatch(toks[i - 2][0]) and \
                toks[i - 2][0] not in namespaces:
            continue
        used[t] = line
    return used


class Sources:
    """The tokens and declarations of the files of src/, read when first asked for."""

    def __init__(self, src_dir):
        self.src_dir = src_dir
        self._tokens, self._decls = {}, {}

    def tokens(self, rel):
        if rel not in self._tokens:
            with open(os.path.join(self.src_dir, rel), encoding='utf-8', errors='replace') as f:
                self._tokens[rel] = tokens_of(f.read())
        return self._tokens[rel]

    def declarations(self, rel):
        if rel not in self._decls:
            self._decls[rel] = Declarations(self.tokens(rel))
        return self._decls[rel]


def reached(graph, start):
    """{file: the chain of files from start's own include down to it} of every file start
    includes, directly or through others (the shortest chain)."""
    chains = {}
    queue = deque((nxt, (nxt,)) for nxt in sorted(graph[start]))
    while queue:
        rel, chain = queue.popleft()
        if rel in chains or rel == start:
            continue
        chains[rel] = chain
        queue.extend((nxt, chain + (nxt,)) for nxt in sorted(graph[rel]) if nxt not in chains)
    return chains


def handed_on(table, layers, graph, sources, namespaces):
    """Faults of files that use names of a header they may not include, handed to them by a
    header they may include."""
    faults = []
    for rel in sorted(graph):
        src = folder_of(rel, layers)
        chains = reached(graph, rel)
        barred = [h for h, chain in chains.items()
                  if not allowed(table, src, folder_of(h, layers))
                  and allowed(table, src, folder_of(chain[0], layers))]
        if not barred:
            continue
        used = used_names(sources.tokens(rel), namespaces)
        own = None
        for header in sorted(barred):
            names = sources.declarations(header).ns & used.keys()
            if not names:
                continue
            if own is None:
                # Names the file declares itself, or may have from a header it may include,
                # are not taken for the barred header's.
                own = set()
                for other in [rel] + [h for h in chains if h not in barred and
                                      allowed(table, src, folder_of(h, layers))]:
                    d = sources.declarations(other)
                    own |= d.ns | d.members
            names -= own
            if not names:
                continue
            first = min(names, key=lambda n: (used[n], n))
            faults.append('src/%s:%d: %s uses %s of %s, which it may not include, through %s'
                          % (rel, used[first], src, ', '.join(sorted(names)), header,
                             ', '.join(chains[header][:-1])))
    return faults


# --- Types of one name in one namespace ------------------------------------------------------

def source_files(folder):
    """The source files below folder, in a stable order."""
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.join(root, name)


def duplicate_types(sources, shown_from):
    """Faults for every class, struct, union or enum defined in a namespace where a file before
    it (in the order of sources, then of paths) defines one of that name; paths are shown
    relative to shown_from."""
    first, faults = {}, []
    for files in sources:
        for path in source_files(files.src_dir):
            shown = os.path.relpath(path, shown_from).replace(os.sep, '/')
            rel = os.path.relpath(path, files.src_dir).replace(os.sep, '/')
            seen = set()
            for namespace, name, line in files.declarations(rel).defined:
                key = (namespace, name)
                # One file may define a type twice behind #if branches; only another file clashes.
                if key in seen:
                    continue
                seen.add(key)
                if key not in first:
                    first[key] = (shown, line)
                    continue
                where, at = first[key]
                faults.append('%s:%d: %s is defined in %s:%d too: two types of one name in one '
                              'namespace' % (shown, line, '::'.join(filter(None, key)), where, at))
    return faults


def read_links(path):
    """{folder: set of folders its library links directly} from the file CMake writes:
    one line "target: a;b;c" per library."""
    links = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            if ':' not in line:
                continue
            target, _, deps = line.strip().partition(':')
            folder = target_folder(target.strip())
            if folder is None:
                continue
            links[folder] = {target_folder(d.strip()) for d in deps.split(';')} - {None}
    return links


def target_folder(target):
    """The folder a library of ours is built from; None for outside libraries."""
    if not target.startswith('orvel_'):
        return None
    name = target[len('orvel_'):]
    for side in SIDE_FOLDERS:
        if name.endswith('_' + side):
            return name[:-len(side) - 1] + '/' + side
    return name


def check(src_dir, table_path, links_path, qt_headers=None, also=()):
    faults = []
    table = read_table(table_path)
    if not table:
        return ['%s: no table headed "| folder | may include |"' % table_path]
    layers = layers_of(table)
    qt_names = read_qt_headers(qt_headers)
    files = scan(src_dir)

    named = set()
    for rel in files:
        parts = rel.split('/')
        if len(parts) < 2:
            continue
        named.add(parts[0])
        # A subsystem whose sub-folders are layers needs a row for each of them.
        if len(parts) > 2 and parts[1] not in SIDE_FOLDERS and \
                any(layer.startswith(parts[0] + '/') for layer in layers):
            named.add(parts[0] + '/' + parts[1])
    for name in sorted(named - set(table)):
        faults.append('src/%s: folder missing from the table in %s' % (name, table_path))
    for name, reach in sorted(table.items()):
        for other in sorted(reach - set(table)):
            faults.append('%s: %s may include %s, which the table does not name'
                          % (table_path, name, other))
    for group in rings({name: reach & set(table) for name, reach in table.items()}):
        faults.append('%s: the table lets these folders include each other: %s'
                      % (table_path, ', '.join(group)))

    graph = {rel: set() for rel in files}
    used = {}
    for rel, includes in files.items():
        src = folder_of(rel, layers)
        for number, kind, name in includes:
            where = 'src/%s:%d' % (rel, number)
            target = resolve(files, rel, kind, name)
            if target is None:
                if kind == '<' and is_qt_header(name, qt_names) and not src.endswith('/qt'):
                    faults.append('%s: Qt header <%s> outside a qt/ folder' % (where, name))
                continue
            graph[rel].add(target)
            dst = folder_of(target, layers)
            if dst == src:
                continue
            used.setdefault(src, set()).add(dst)
            if not allowed(table, src, dst):
                shown = '"%s"' % name if kind == '"' else '<%s>' % name
                faults.append('%s: %s may not include %s (%s)' % (where, src, dst, shown))

    for group in rings(graph):
        faults.append('files that include each other: ' + ', '.join('src/' + g for g in group))

    sources = Sources(src_dir)
    namespaces = set()
    for rel in files:
        if rel.endswith(('.h', '.hpp', '.inc')):
            namespaces |= sources.declarations(rel).namespaces
    faults.extend(handed_on(table, layers, graph, sources, namespaces))

    if links_path:
        links = read_links(links_path)
        libraries = {}
        for folder, dsts in used.items():
            lib = library_of(folder)
            libraries.setdefault(lib, set()).update(
                library_of(d) for d in dsts if library_of(d) != lib)
        for folder, linked in sorted(links.items()):
            includes = libraries.get(folder, set())
            for dst in sorted(includes):
                # A qt/ library links its own subsystem, so linking one covers both.
                if dst not in linked and dst + '/qt' not in linked:
                    faults.append('orvel_%s includes %s but does not link it'
                                  % (folder.replace('/', '_'), dst))
            for dst in sorted(linked - {base_of(folder)} if folder.endswith('/qt') else linked):
                if dst not in includes:
                    faults.append('orvel_%s links %s but includes nothing of it'
                                  % (folder.replace('/', '_'), dst))

    # Paths are shown from the folder above src/ (src/..., tests/...).
    faults.extend(duplicate_types([sources] + [Sources(folder) for folder in also],
                                  os.path.dirname(os.path.normpath(os.path.abspath(src_dir)))))
    return faults


def main(argv):
    parser = argparse.ArgumentParser(
        description='Checks the layering of src/ against the table in docs/ARCHITECTURE.md.')
    parser.add_argument('--qt-headers', metavar='QT_HEADERS_DIR',
                        help='the folder of the installed Qt headers (holding QtCore)')
    parser.add_argument('--also', metavar='DIR', action='append', default=[],
                        help='a folder of more code linked with src/ (tests, tools): checked for '
                             'types of one name in one namespace')
    parser.add_argument('src_dir')
    parser.add_argument('architecture_md')
    parser.add_argument('links_file', nargs='?')
    args = parser.parse_args(argv[1:])
    faults = check(args.src_dir, args.architecture_md, args.links_file, args.qt_headers, args.also)
    for fault in faults:
        print(fault)
    if faults:
        print('%d layering fault(s)' % len(faults))
        return 1
    print('layering holds')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
