#!/usr/bin/python3
"""Walks an application's accessible tree on the AT-SPI bus and fails on any interactive
control a screen reader could not name. Run by run-accessibility-check under Xvfb with its
own session and accessibility bus; needs Debian's python3-pyatspi.

    walk-accessible-tree.py APPLICATION-NAME [--dump]
"""
import sys
import time

import pyatspi

# Roles a person operates; each needs a name (its label, or an accessible name).
INTERACTIVE = {
    'push button', 'toggle button', 'check box', 'radio button', 'combo box', 'slider',
    'spin button', 'text', 'entry', 'password text', 'list', 'list box', 'table', 'tree', 'tree table',
    'page tab', 'menu item', 'check menu item', 'radio menu item', 'scroll bar', 'tool bar',
    'canvas', 'button', 'link',
}
# Controls whose value a screen reader reads out.
VALUED = {'slider', 'spin button', 'scroll bar'}


def application(name, wait=30):
    end = time.time() + wait
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            candidate = desktop.getChildAtIndex(i)
            if candidate is not None and candidate.name == name and candidate.childCount > 0:
                return candidate
        time.sleep(0.5)
    desktop = pyatspi.Registry.getDesktop(0)
    names = [desktop.getChildAtIndex(i).name for i in range(desktop.childCount) if desktop.getChildAtIndex(i)]
    sys.exit('no %s application on the accessibility bus (there: %s)' % (name, ', '.join(names) or 'none'))


def labelled(node):
    try:
        for relation in node.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets() > 0:
                return True
    except Exception:
        pass
    return False


def walk(root, dump):
    problems = []
    stack = [(root, 0, '')]
    seen = 0
    while stack:
        node, depth, path = stack.pop()
        seen += 1
        try:
            role = node.getRoleName()
            name = node.name or ''
            states = node.getState()
            showing = states.contains(pyatspi.STATE_SHOWING)
        except Exception:
            continue
        here = '%s/%s[%s]' % (path, role, name)
        if dump:
            print('  ' * depth + '%s "%s"%s%s' % (role, name, '' if showing else ' (hidden)',
                                                  ' focusable' if states.contains(pyatspi.STATE_FOCUSABLE) else ''))
        focusable = states.contains(pyatspi.STATE_FOCUSABLE) and role not in ('filler', 'panel', 'frame', 'window', 'dialog')
        if showing and (role in INTERACTIVE or focusable) and not name.strip() and not labelled(node):
            problems.append('no name: ' + here)
        if showing and role in VALUED:
            try:
                node.queryValue()
            except NotImplementedError:
                problems.append('no value: ' + here)
        try:
            children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        except Exception:
            children = []
        for child in reversed(children):
            if child is not None:
                stack.append((child, depth + 1, here))
    return seen, problems


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    app = application(sys.argv[1])
    seen, problems = walk(app, '--dump' in sys.argv)
    print('%s: %d accessible objects walked' % (sys.argv[1], seen))
    for problem in problems:
        print('  ' + problem)
    if seen < 5:
        print('%s: the tree is nearly empty; is accessibility on?' % sys.argv[1])
        return 1
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
