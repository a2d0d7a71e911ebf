#!/usr/bin/env python3
"""The user guide check on small PDFs of its own: a guide with a picture page per tab passes, and
each fault of a guide is refused with its reason."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_user_guide  # noqa: E402

TABS = ['pads', 'faders', 'ribbonControllers', 'accellerometer', 'sustainPitchVolume', 'keybed']
LABELS = ['PADS', 'FADERS', 'TOUCH RIBBON', 'TILT', 'PITCH WHEEL&#10;VOLUME&#10;SUSTAIN', 'PROGRAM CHANGE&#10;KEYBED']
TITLES = ['PADS', 'FADERS', 'TOUCH RIBBON', 'TILT', 'PITCH WHEEL / VOLUME / SUSTAIN', 'PROGRAM CHANGE / KEYBED']
STRINGS = ''.join(
    '<StringTable ID="PresetEditor.MainControl.DeviceView.TabControl.ButtonHolder|%s">\n'
    '  <String ID="LABEL"><Locale LCID="0x0009">%s</Locale></String>\n</StringTable>\n' % pair
    for pair in zip(TABS, LABELS))


def guide(bookmarks, picture_pages, whole=True):
    """A PDF as Cairo lays one out: pages 10, 20, ... (page 10 + 10 k has resources 11 + 10 k,
    which draw the image 12 + 10 k when k is in picture_pages), and a bookmark per (title, k)."""
    parts = [b'%PDF-1.5\n']
    for k in range(len(TABS)):
        page, resources, image = 10 + 10 * k, 11 + 10 * k, 12 + 10 * k
        parts.append(b'%d 0 obj\n<< /Type /Page\n   /Resources %d 0 R\n>>\nendobj\n' % (page, resources))
        xobjects = b'/XObject << /x%d %d 0 R >>' % (image, image) if k in picture_pages else b''
        parts.append(b'%d 0 obj\n<< %s >>\nendobj\n' % (resources, xobjects))
        parts.append(b'%d 0 obj\n<< /Type /XObject\n   /Subtype /Image\n   /Width 1200 >>\nendobj\n' % image)
    for n, (title, k) in enumerate(bookmarks):
        parts.append(b'%d 0 obj\n<< /Title (%s)\n   /Parent 1 0 R\n   /Dest [%d 0 R /XYZ 64 700 0]\n>>\nendobj\n'
                     % (200 + n, title.encode('latin-1'), 10 + 10 * k))
    if whole:
        parts.append(b'%%EOF\n')
    return b''.join(parts)


EVERY_TAB = [(title, k) for k, title in enumerate(TITLES)]
EVERY_PAGE = set(range(len(TABS)))

# (what the guide is like, its bytes, the words of the fault or None when it passes)
CASES = [
    ('a picture page per tab', guide(EVERY_TAB, EVERY_PAGE), None),
    ('a tab without a bookmark', guide(EVERY_TAB[:5], EVERY_PAGE), 'no bookmark for the tab "PROGRAM CHANGE / KEYBED"'),
    ('two tabs on one page', guide(EVERY_TAB[:3] + [(TITLES[3], 2)] + EVERY_TAB[4:], EVERY_PAGE),
     'the tab "TILT" shares its page'),
    ('a tab page without its picture', guide(EVERY_TAB, EVERY_PAGE - {4}),
     'the page of the tab "PITCH WHEEL / VOLUME / SUSTAIN" shows no picture'),
    ('a file cut short', guide(EVERY_TAB, EVERY_PAGE, whole=False), 'not a whole PDF'),
]


class CheckUserGuideTest(unittest.TestCase):
    def test_each_guide_passes_or_is_refused_for_its_fault(self):
        for what, pdf, words in CASES:
            with self.subTest(what):
                faults = check_user_guide.check(pdf, STRINGS)
                if words is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(words, faults[0])


if __name__ == '__main__':
    unittest.main()
