#!/usr/bin/env python3
"""Holds the framework's folders to what their READMEs say they may include.

Every header of the framework is included by its folder ("metadata/VQExifBlock.h"); this reads
those includes and fails on one that crosses a line the layout draws: a platform part that
includes a part it may not, the platform including what stands on it, or the model and the
pipeline including widgets.
"""
import pathlib
import re
import sys

# What each folder may include besides itself.
ALLOWED = {
    'base': set(),
    'graphics': {'base'},
    'metadata': {'base'},
    'runtime': {'base'},
    'files': {'base'},
    'archive': {'base', 'graphics'},
    'imageio': {'base', 'graphics', 'metadata', 'files'},
    'model': {'base', 'graphics', 'archive', 'runtime', 'files'},
    'pipeline': {'base', 'graphics', 'imageio', 'metadata', 'archive', 'runtime', 'files', 'model'},
}
WIDGETS = re.compile(r'#include\s*<(QtWidgets/|QWidget|QApplication|QAbstract(Button|ScrollArea|Slider)|QLabel|QLayout|QDialog|QMenu|QMessageBox|QPushButton|QLineEdit)\b')
INCLUDE = re.compile(r'#include\s*"([a-z]+)/[^"]+"')


def folders(root):
    platform = root / 'framework' / 'platform'
    for part in sorted(p for p in platform.iterdir() if p.is_dir()):
        yield part.name, part
    for name in ('model', 'pipeline'):
        yield name, root / 'framework' / name


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else '.').resolve()
    faults = []
    platform = root / 'framework' / 'platform'
    loose = [p.name for p in platform.iterdir() if p.is_file() and p.suffix in ('.h', '.cpp')]
    if loose:
        faults.append('framework/platform/ holds source files outside its parts: ' + ', '.join(sorted(loose)))
    for name, folder in folders(root):
        if name not in ALLOWED:
            faults.append(f'{folder.relative_to(root)}: a folder the layout check does not know; add it to ALLOWED')
            continue
        for path in sorted(folder.glob('*')):
            if path.suffix not in ('.h', '.cpp'):
                continue
            text = path.read_text(encoding='utf-8', errors='replace')
            for match in INCLUDE.finditer(text):
                target = match.group(1)
                if target != name and target not in ALLOWED[name]:
                    faults.append(f'{path.relative_to(root)}: includes {match.group(0)[9:]} ({name} may include {sorted(ALLOWED[name]) or "nothing"})')
            if name in ('model', 'pipeline') or folder.parent == platform:
                for match in WIDGETS.finditer(text):
                    faults.append(f'{path.relative_to(root)}: includes a widget header ({match.group(0)[9:]})')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
