#!/usr/bin/env python3
"""Packs the model data into the model package.

    pack_model.py <package.psz> <document>...

Every document becomes one entry under its file name. For every model
document (root "psd") a check entry is added: the entry name up to its last
"." followed by ".chk", holding the document's 32-bit byte sum in
hexadecimal. The package is written beside its target and renamed over it.
"""
import os
import sys
import zipfile
import xml.etree.ElementTree as ET

STAMP = (2024, 1, 1, 0, 0, 0)


def check_entry(data):
    total = sum(data) & 0xFFFFFFFF
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<psdhash version="1.0">\n'
            '  <key value="%x"/>\n'
            '</psdhash>\n' % total).encode('ascii')


def add(archive, name, data):
    info = zipfile.ZipInfo(name, STAMP)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = 0o644 << 16
    archive.writestr(info, data)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    target = argv[1]
    entries = {}
    for path in argv[2:]:
        with open(path, 'rb') as f:
            data = f.read()
        name = os.path.basename(path)
        entries[name] = data
        root = ET.fromstring(data).tag
        if root == 'psd':
            stem = name.rsplit('.', 1)[0] if '.' in name else name
            entries[stem + '.chk'] = check_entry(data)
    temp = target + '.tmp'
    with zipfile.ZipFile(temp, 'w') as archive:
        for name in sorted(entries):
            add(archive, name, entries[name])
    os.replace(temp, target)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
