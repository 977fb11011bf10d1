# SPDX-License-Identifier: MIT
"""The linker script that puts the functions a start runs first in the code.

start_order.py MAP PROGRAM CALLGRIND_OUT... > app/start_order.ld

MAP is the GNU ld map of PROGRAM's link; the callgrind files are of one run
of PROGRAM (bench/startup/profile.sh). Every input code section of PROGRAM
that holds a function the run executed is listed, in the order of the link,
in one output section placed before .text.
"""
import re
import subprocess
import sys

# The code sections that carry no function's name: matched by their file.
UNNAMED = {'.text', '.text.unlikely', '.text.startup', '.text.hot', '.text.exit'}


def executed_functions(program, callgrind_files):
    """The names of PROGRAM's functions that ran."""
    names = set()
    for path in callgrind_files:
        objects, functions, current_object = {}, {}, None
        with open(path, errors='replace') as lines:
            for line in lines:
                m = re.match(r'^(c?ob|c?fn)=\((\d+)\)(?: (.*))?$', line.rstrip('\n'))
                if not m:
                    continue
                kind, key, name = m.groups()
                table = objects if kind.endswith('ob') else functions
                if name:
                    table[key] = name
                if kind == 'ob':
                    current_object = objects.get(key)
                elif kind == 'fn' and current_object == program:
                    names.add(functions[key])
    return names


def function_addresses(program, names):
    """[(address, size)] of the named functions (as callgrind names them,
    demangled) in PROGRAM's symbol table."""
    def table(*flags):
        return subprocess.run(['nm', '--defined-only', '--no-sort', '-S', *flags, program],
                              check=True, capture_output=True, text=True).stdout.splitlines()
    found = set()
    # The same symbols in the same order, as linked and demangled.
    for line, demangled in zip(table(), table('--demangle')):
        fields = line.split(maxsplit=3)
        shown = demangled.split(maxsplit=3)
        if len(fields) == 4 and fields[2] in 'tTwW' and (fields[3] in names or shown[3] in names):
            found.add((int(fields[0], 16), max(int(fields[1], 16), 1)))
    return sorted(found)


def code_sections(map_path):
    """[(name, address, size, file)] of the input sections of the output .text."""
    sections, in_text, pending = [], False, None
    with open(map_path) as lines:
        for line in lines:
            line = line.rstrip('\n')
            if line.startswith('.text '):
                in_text = True
                continue
            if in_text and re.match(r'^\.\w', line):
                break
            if not in_text:
                continue
            whole = re.match(r'^ (\.text\S*)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)$', line)
            named = re.match(r'^ (\.text\S*)$', line)
            rest = re.match(r'^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)$', line)
            if whole:
                sections.append((whole[1], int(whole[2], 16), int(whole[3], 16), whole[4]))
            elif named:
                pending = named[1]
            elif rest and pending:
                sections.append((pending, int(rest[1], 16), int(rest[2], 16), rest[3]))
                pending = None
            else:
                pending = None
    return sections


def pattern(name, path):
    """The linker script's pattern for one input section."""
    if name not in UNNAMED:
        return f'*({name})'
    member = re.match(r'.*/([^/(]+)\(([^)]+)\)$', path)
    return f'*{member[1]}:{member[2]}({name})' if member else f'*{path.rsplit("/", 1)[-1]}({name})'


def main():
    map_path, program, callgrind_files = sys.argv[1], sys.argv[2], sys.argv[3:]
    ran = function_addresses(program, executed_functions(program, callgrind_files))
    listed = []
    for name, address, size, path in code_sections(map_path):
        if size and any(a < address + size and a + s > address for a, s in ran):
            entry = pattern(name, path)
            if entry not in listed:
                listed.append(entry)
    print('/* SPDX-License-Identifier: MIT */')
    print('/* The code sections of the functions one start of the program runs, to its')
    print('   end on SIGTERM, placed first in the code: they share a few of the blocks')
    print('   the system maps at a time. Made by bench/startup/start_order.sh. */')
    print('SECTIONS\n{\n  .text.start :\n  {')
    for entry in listed:
        print(f'    {entry}')
    print('  }\n}\nINSERT BEFORE .text;')


if __name__ == '__main__':
    main()
