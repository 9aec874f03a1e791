#!/usr/bin/env python3
"""Checks the layering of src/ against the table in docs/ARCHITECTURE.md.

Fails (exit 1, one line per fault) on:
  - a folder of src/ the table does not name, or a table whose folders include each other in a ring;
  - an #include "folder/..." from one folder into another the table does not allow;
  - a Qt header (<Q...>) included outside a qt/ folder;
  - a ring of files that include each other;
  - a library that does not link a folder it includes, or links one it does not include
    (its direct link list, as CMake wrote it at configure time).

Usage: check_layering.py SRC_DIR ARCHITECTURE_MD [LINKS_FILE]
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_ENDINGS = ('.h', '.hpp', '.cpp', '.cc', '.inc')
# Sub-folders that form a layer of their own: the Qt side of a subsystem and the headless platform.
SIDE_FOLDERS = ('qt', 'headless')


def folder_of(rel):
    """The layer a file belongs to: its first folder below src/, plus qt/ or headless/ when it
    sits in one; any other sub-folder belongs to its subsystem."""
    parts = rel.split('/')
    if len(parts) > 2 and parts[1] in SIDE_FOLDERS:
        return parts[0] + '/' + parts[1]
    return parts[0]


def base_of(folder):
    return folder.split('/')[0]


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
    and for qt/ folders the qt/ folders of those; headless/ stands beside qt/ and includes none."""
    if src == dst:
        return True
    base = base_of(src)
    side = src[len(base) + 1:] if src != base else ''
    reach = {base} | table.get(base, set()) if side else table.get(base, set())
    if dst in reach:
        return True
    return side == 'qt' and dst.endswith('/qt') and base_of(dst) in reach | {base}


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


def resolve(files, rel, name):
    """The file of src/ a quoted include names: beside the includer first, then from src/."""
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


def check(src_dir, table_path, links_path):
    faults = []
    table = read_table(table_path)
    if not table:
        return ['%s: no table headed "| folder | may include |"' % table_path]
    files = scan(src_dir)

    subsystems = {folder_of(rel).split('/')[0] for rel in files if '/' in rel}
    for name in sorted(subsystems - set(table)):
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
        src = folder_of(rel)
        for number, kind, name in includes:
            where = 'src/%s:%d' % (rel, number)
            if kind == '<':
                if name.startswith('Q') and not src.endswith('/qt'):
                    faults.append('%s: Qt header <%s> outside a qt/ folder' % (where, name))
                continue
            target = resolve(files, rel, name)
            if target is None:
                continue
            graph[rel].add(target)
            dst = folder_of(target)
            if dst == src:
                continue
            used.setdefault(src, set()).add(dst)
            if not allowed(table, src, dst):
                faults.append('%s: %s may not include %s ("%s")' % (where, src, dst, name))

    for group in rings(graph):
        faults.append('files that include each other: ' + ', '.join('src/' + g for g in group))

    if links_path:
        links = read_links(links_path)
        for folder, linked in sorted(links.items()):
            includes = used.get(folder, set())
            for dst in sorted(includes):
                # A qt/ library links its own subsystem, so linking one covers both.
                if dst not in linked and dst + '/qt' not in linked:
                    faults.append('orvel_%s includes %s but does not link it'
                                  % (folder.replace('/', '_'), dst))
            for dst in sorted(linked - {base_of(folder)} if folder.endswith('/qt') else linked):
                if dst not in includes:
                    faults.append('orvel_%s links %s but includes nothing of it'
                                  % (folder.replace('/', '_'), dst))
    return faults


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__.strip().splitlines()[-1])
        return 2
    faults = check(argv[1], argv[2], argv[3] if len(argv) == 4 else None)
    for fault in faults:
        print(fault)
    if faults:
        print('%d layering fault(s)' % len(faults))
        return 1
    print('layering holds')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
