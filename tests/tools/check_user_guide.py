#!/usr/bin/env python3
"""Checks the user guide the build writes beside the program: a PDF whose bookmarks hold a
section for each tab of the editor's window, named as the tab is labelled, each starting on a
page of its own that shows a picture of the page:

  check_user_guide.py GUIDE.pdf APP_STRINGS

APP_STRINGS is the editor's string table document, where the tabs' labels come from. Reads the
PDF's objects as Cairo writes them (uncompressed object dictionaries). Exit status 1 on a fault.
"""
import html
import re
import sys

TAB_TABLE = re.compile(
    r'<StringTable ID="PresetEditor\.MainControl\.DeviceView\.TabControl\.ButtonHolder\|(\w+)">\s*'
    r'<String ID="LABEL"><Locale LCID="0x0009">([^<]*)</Locale>')
OBJECT = re.compile(rb'(?m)^(\d+) 0 obj\b(.*?)endobj', re.S)
OUTLINE = re.compile(rb'/Title \(((?:[^\\)]|\\.)*)\).*?/Dest \[\s*(\d+) 0 R', re.S)


def tab_titles(strings):
    """The tabs' labels on one line each, lines joined with " / ", in the document's order."""
    return [' / '.join(html.unescape(label).split('\n')) for _, label in TAB_TABLE.findall(strings)]


def pdf_string(raw):
    return re.sub(rb'\\(.)', rb'\1', raw).decode('latin-1')


def shows_picture(objects, number, seen=None):
    """Whether the object's resources (a page's or a form's) hold an image, however nested."""
    seen = seen if seen is not None else set()
    if number in seen or number not in objects:
        return False
    seen.add(number)
    body = objects[number]
    if b'/Subtype /Image' in body:
        return True
    resources = re.search(rb'/Resources (\d+) 0 R', body)
    text = objects.get(int(resources.group(1)), b'') if resources else body
    xobjects = re.search(rb'/XObject <<(.*?)>>', text, re.S)
    if not xobjects:
        return False
    return any(shows_picture(objects, int(n), seen) for n in re.findall(rb'(\d+) 0 R', xobjects.group(1)))


def check(pdf, strings):
    """The faults found, as sentences."""
    faults = []
    if not pdf.startswith(b'%PDF-') or b'%%EOF' not in pdf[-64:]:
        return ['the file is not a whole PDF']
    objects = {int(n): body for n, body in OBJECT.findall(pdf)}
    outline = {}
    for raw_title, page in OUTLINE.findall(pdf):
        outline.setdefault(pdf_string(raw_title), int(page))
    titles = tab_titles(strings)
    if len(titles) != 6:
        faults.append('the string tables label %d tabs, not 6' % len(titles))
    pages = {}
    for title in titles:
        page = outline.get(title)
        if page is None:
            faults.append('no bookmark for the tab "%s"' % title)
        elif b'/Type /Page' not in objects.get(page, b''):
            faults.append('the bookmark "%s" does not lead to a page' % title)
        elif page in pages.values():
            faults.append('the tab "%s" shares its page with another tab' % title)
        elif not shows_picture(objects, page):
            faults.append('the page of the tab "%s" shows no picture' % title)
        pages[title] = page
    return faults


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        with open(argv[1], 'rb') as file:
            pdf = file.read()
    except OSError as error:
        print('The user guide is missing: %s' % error)
        return 1
    with open(argv[2], encoding='utf-8') as file:
        strings = file.read()
    faults = check(pdf, strings)
    for fault in faults:
        print('User guide %s: %s' % (argv[1], fault))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
