/*
 * Builds a PDF guide with Cairo. Callers append blocks (cover, chapters, sections, paragraphs,
 * terms, lists, tables, figures, notes) in reading order, and Write lays them out. Layout walks
 * the blocks keeping a page number and a vertical position, opening a page whenever the next piece
 * needs more room than is left, and drawing the running header and footer as each page closes.
 * Write runs Layout twice over the same blocks: first on a surface whose bytes are thrown away, to
 * record the page and height at which each heading lands, then on the real file, where those
 * records fill the contents page, its links and the PDF outline. Running text is split into words
 * by WordsOf, with "**" marking bold, and broken into lines by measuring each word in the current
 * Cairo font.
 */
#include "UserGuide/GuideDocument.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <cairo-pdf.h>
#include <cairo.h>

namespace UserGuide {

namespace {

// A4 in points, and the text area on it.
constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kLeft = 64.0;
constexpr double kRight = kPageWidth - 64.0;
constexpr double kTop = 78.0;
constexpr double kBottom = kPageHeight - 70.0;
// kTextWidth comes to 595.28 − 2 × 64 = 467.28 points, and the usable height kBottom − kTop is
// 693.89 points; tables and StartHeight compare against the latter.
constexpr double kTextWidth = kRight - kLeft;
// A picture is never drawn larger than at this resolution, so it stays sharp.
constexpr double kMinimumPictureDpi = 110.0;

constexpr const char* kFont = "DejaVu Sans";
constexpr double kBodySize = 10.0;
// Distance between baselines of body lines; four of them (58 points) is the default amount a
// heading keeps with what follows.
constexpr double kBodyLeading = 14.5;

// Components run from 0 to 1, as cairo_set_source_rgb takes them.
struct Rgb {
    double r, g, b;
};
constexpr Rgb kText{0.11, 0.12, 0.14};
constexpr Rgb kSecondary{0.36, 0.38, 0.42};
constexpr Rgb kAccent{0.247, 0.655, 0.839};   // the editor's accent
constexpr Rgb kAccentDark{0.12, 0.42, 0.57};  // headings: the accent darkened for paper
constexpr Rgb kRule{0.77, 0.80, 0.83};
constexpr Rgb kTableHead{0.91, 0.93, 0.95};
constexpr Rgb kNoteFill{0.92, 0.96, 0.98};
constexpr Rgb kCoverBand{0.106, 0.114, 0.129};  // the editor's window colour

void SetColour(cairo_t* cr, const Rgb& colour) {
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
}

// A word of running text and whether it is bold; a word "\n" breaks the line.
struct Word {
    std::string text;
    bool bold = false;
    // Follows the word before without a space ("**BOLD**," keeps its comma).
    bool glued = false;
};

// Words of a text, where "**" switches bold on and off and "\n" breaks the line.
std::vector<Word> WordsOf(const std::string& text, bool bold = false) {
    std::vector<Word> words;
    Word current;
    // Whether whitespace came since the last word; it starts true, so the first word is never
    // glued.
    bool spaceBefore = true;
    const auto flush = [&] {
        if (!current.text.empty()) {
            words.push_back(current);
            current = Word();
            spaceBefore = false;
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // The marker ends the current word and toggles bold, and ++i skips its second star. It
        // records no space, so text right after a marker is glued: "a **B**, c" gives "a", bold
        // "B", a glued ",", then "c".
        if (text.compare(i, 2, "**") == 0) {
            flush();
            bold = !bold;
            ++i;
        } else if (text[i] == ' ' || text[i] == '\n') {
            flush();
            spaceBefore = true;
            if (text[i] == '\n') {
                // The line-break word is never glued, and spaceBefore stays true, so the word
                // after it starts fresh too.
                words.push_back({"\n", bold, false});
            }
        } else {
            if (current.text.empty()) {
                current.bold = bold;
                current.glued = !spaceBefore;
            }
            current.text += text[i];
        }
    }
    // Emits a word that runs to the end of the text; an empty text yields no words at all.
    flush();
    return words;
}

}  // namespace

GuideDocument::GuideDocument(std::string title, std::string subtitle, std::string version)
    : mTitle(std::move(title)), mSubtitle(std::move(subtitle)), mVersion(std::move(version)) {}

void GuideDocument::Cover(const Picture& picture) {
    Block& block = Add(Kind::kCover);
    block.picture = picture;
}
void GuideDocument::Chapter(const std::string& title) {
    Add(Kind::kChapter).text = title;
}
// A section stores its page-break choice in the share field, which figures use for their width: 0
// starts a new page, 1 flows on.
void GuideDocument::Section(const std::string& title, bool newPage) {
    Block& block = Add(Kind::kSection);
    block.text = title;
    block.share = newPage ? 0.0 : 1.0;
}
void GuideDocument::Paragraph(const std::string& text) {
    Add(Kind::kParagraph).text = text;
}
void GuideDocument::Term(const std::string& term, const std::string& text) {
    Block& block = Add(Kind::kTerm);
    block.term = term;
    block.text = text;
}
void GuideDocument::Bullets(const std::vector<std::string>& items) {
    Add(Kind::kBullets).items = items;
}
void GuideDocument::Steps(const std::vector<std::string>& items) {
    Add(Kind::kSteps).items = items;
}
// Each width is a column's share of the text width; the first row is drawn as the bold header and
// repeated after page breaks.
void GuideDocument::Table(const std::vector<std::vector<std::string>>& rows,
                          const std::vector<double>& widths) {
    Block& block = Add(Kind::kTable);
    block.rows = rows;
    block.widths = widths;
}
// widthShare is the fraction of the text width the picture may fill; marker coordinates are in the
// picture's own pixels.
void GuideDocument::Figure(const Picture& picture, const std::string& caption, double widthShare,
                           const std::vector<Marker>& markers) {
    Block& block = Add(Kind::kFigure);
    block.picture = picture;
    block.text = caption;
    block.share = widthShare;
    block.markers = markers;
}
void GuideDocument::Note(const std::string& text) {
    Add(Kind::kNote).text = text;
}

// The returned reference points into mBlocks, so it is only valid until the next Add, which may
// reallocate the vector.
GuideDocument::Block& GuideDocument::Add(Kind kind) {
    mBlocks.emplace_back();
    mBlocks.back().kind = kind;
    return mBlocks.back();
}

// One pass over the blocks onto a PDF surface. The first pass learns on which page each chapter
// and section starts; the second draws the table of contents with those numbers. Both passes
// lay out alike, so the numbers hold.
class GuideDocument::Layout {
public:
    // Where a heading was drawn: its page and the top of its line, later used as the target of
    // contents links and outline entries.
    struct Heading {
        bool chapter;
        std::string title;
        int page;
        double y;
    };

    // known is null on the measuring pass; on the drawing pass it points at the headings that pass
    // recorded, which must outlive this Layout.
    Layout(const GuideDocument& document, cairo_surface_t* surface, const std::vector<Heading>* known)
        : mDocument(document), mSurface(surface), mKnown(known) {
        mCr = cairo_create(surface);
        cairo_font_options_t* options = cairo_font_options_create();
        // Unhinted metrics keep word advances independent of hinting, so both passes measure and
        // break lines alike.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(mCr, options);
        cairo_font_options_destroy(options);
    }
    ~Layout() { cairo_destroy(mCr); }

    void Run() {
        const std::vector<Block>& blocks = mDocument.mBlocks;
        for (size_t i = 0; i < blocks.size(); ++i) {
            const Block& block = blocks[i];
            switch (block.kind) {
                case Kind::kCover:
                    // The contents page always follows the cover directly, wherever the cover
                    // block stands.
                    DrawCover(block.picture);
                    DrawContents();
                    break;
                case Kind::kChapter:
                    DrawChapter(block.text);
                    break;
                case Kind::kSection:
                    // A section's share is 0 when it starts a page of its own.
                    if (block.share == 0.0 && mY > kTop) {
                        NewPage();
                    }
                    // The start of the next block is passed as the amount to keep with the
                    // heading; a section that is the last block keeps nothing.
                    DrawSection(block.text, i + 1 < blocks.size() ? StartHeight(blocks[i + 1]) : 0.0);
                    break;
                case Kind::kParagraph:
                    // A paragraph that introduces what follows (it ends with a colon) stays with it.
                    if (!block.text.empty() && block.text.back() == ':' && i + 1 < blocks.size()) {
                        // Measures the paragraph without drawing it and asks for room for it, its
                        // 6-point gap and the start of the next block, so all move to a new page
                        // together.
                        Need(FlowWords(WordsOf(block.text), kLeft, kTextWidth, kBodySize, kBodyLeading, kText,
                                       false, 0.0) +
                             6.0 + StartHeight(blocks[i + 1]));
                    }
                    DrawWords(WordsOf(block.text), kLeft, kTextWidth, kBodySize, kBodyLeading, kText);
                    mY += 6.0;
                    break;
                case Kind::kTerm: {
                    // The term is split with bold on, so it runs in bold into the plain text on
                    // the same lines.
                    std::vector<Word> words = WordsOf(block.term, true);
                    const std::vector<Word> rest = WordsOf(block.text);
                    words.insert(words.end(), rest.begin(), rest.end());
                    DrawWords(words, kLeft, kTextWidth, kBodySize, kBodyLeading, kText);
                    mY += 6.0;
                    break;
                }
                case Kind::kBullets:
                case Kind::kSteps:
                    DrawList(block.items, block.kind == Kind::kSteps);
                    break;
                case Kind::kTable:
                    DrawTable(block.rows, block.widths);
                    break;
                case Kind::kFigure:
                    DrawFigure(block.picture, block.text, block.share, block.markers);
                    break;
                case Kind::kNote:
                    DrawNote(block.text);
                    break;
            }
        }
        // Closes the last page so it gets its frame and is emitted.
        FinishPage();
    }

    const std::vector<Heading>& GetHeadings() const { return mHeadings; }

private:
    // Selects the face on every call, since Advance measures with whatever font was set last.
    void Font(double size, bool bold) {
        cairo_select_font_face(mCr, kFont, CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(mCr, size);
    }
    double Advance(const std::string& text) {
        cairo_text_extents_t extents;
        cairo_text_extents(mCr, text.c_str(), &extents);
        return extents.x_advance;
    }
    void Text(double x, double baseline, const std::string& text) {
        cairo_move_to(mCr, x, baseline);
        cairo_show_text(mCr, text.c_str());
    }

    // Pages: a page is open from its first drawing to FinishPage.
    void NewPage() {
        FinishPage();
        mPageOpen = true;
        ++mPage;
        mY = kTop;
    }
    void FinishPage() {
        if (!mPageOpen) {
            return;
        }
        // Page 1 is the cover, so it gets no header or footer.
        if (mPage > 1) {
            DrawPageFrame();
        }
        // Emits the page; drawing after this goes onto a new one.
        cairo_show_page(mCr);
        mPageOpen = false;
    }
    // Also opens a page when none is open, which is how content after the cover or after a closed
    // page begins.
    void Need(double height) {
        if (!mPageOpen || mY + height > kBottom) {
            NewPage();
        }
    }
    // Footer of title, subtitle and page number 40 points above the bottom edge with a rule at 52;
    // the chapter name in the top right on every page except the one the chapter opens.
    void DrawPageFrame() {
        Font(8.0, false);
        SetColour(mCr, kSecondary);
        Text(kLeft, kPageHeight - 40.0, mDocument.mTitle + " " + mDocument.mSubtitle);
        const std::string number = std::to_string(mPage);
        Text(kRight - Advance(number), kPageHeight - 40.0, number);
        if (!mChapter.empty() && mPage != mChapterPage) {
            Text(kRight - Advance(mChapter), 44.0, mChapter);
        }
        SetColour(mCr, kRule);
        cairo_set_line_width(mCr, 0.5);
        cairo_move_to(mCr, kLeft, kPageHeight - 52.0);
        cairo_line_to(mCr, kRight, kPageHeight - 52.0);
        cairo_stroke(mCr);
    }

    // A line of words, each with its offset from the line's start.
    using Line = std::vector<std::pair<const Word*, double>>;

    // Breaks words into lines of at most width (a word wider than that, or one glued to the word
    // before, may stick out).
    std::vector<Line> BreakLines(const std::vector<Word>& words, double width, double size) {
        // Starts with one empty line, so an empty word list still yields one line and FlowWords
        // reports one line of height.
        std::vector<Line> lines(1);
        double lineWidth = 0.0;
        for (const Word& word : words) {
            if (word.text == "\n") {
                lines.emplace_back();
                lineWidth = 0.0;
                continue;
            }
            Font(size, word.bold);
            const double advance = Advance(word.text);
            // No space goes before the first word of a line or before a glued word.
            double space = lines.back().empty() || word.glued ? 0.0 : Advance(" ");
            // Only a non-empty line can break, so a word wider than the column still gets a line
            // of its own.
            if (!lines.back().empty() && !word.glued && lineWidth + space + advance > width) {
                lines.emplace_back();
                lineWidth = 0.0;
                space = 0.0;
            }
            // Each word keeps its offset from the line's start, measured in its own weight, so
            // mixed bold and plain words are spaced correctly.
            lines.back().push_back({&word, lineWidth + space});
            lineWidth += space + advance;
        }
        return lines;
    }
    void DrawLine(const Line& line, double x, double top, double size, const Rgb& colour) {
        SetColour(mCr, colour);
        for (const auto& [word, at] : line) {
            Font(size, word->bold);
            // The baseline sits one font size below the top, so text hangs from the given top.
            Text(x + at, top + size, word->text);
        }
    }
    // Lays out words in a column at top; draws them unless measuring. Returns the height used.
    double FlowWords(const std::vector<Word>& words, double x, double width, double size, double leading,
                     const Rgb& colour, bool draw, double top) {
        // Called with draw false to size a block before Need; the result is lines × leading, and
        // the block is drawn in one piece without breaking pages.
        const std::vector<Line> lines = BreakLines(words, width, size);
        if (draw) {
            for (size_t i = 0; i < lines.size(); ++i) {
                DrawLine(lines[i], x, top + static_cast<double>(i) * leading, size, colour);
            }
        }
        return static_cast<double>(lines.size()) * leading;
    }
    // Running text over pages: line by line, a new page where the column ends.
    void DrawWords(const std::vector<Word>& words, double x, double width, double size, double leading,
                   const Rgb& colour) {
        // Asks for room line by line, so a long text can continue on the next page.
        for (const Line& line : BreakLines(words, width, size)) {
            Need(leading);
            DrawLine(line, x, mY, size, colour);
            mY += leading;
        }
    }

    void DrawCover(const Picture& picture) {
        // The cover starts a page of its own; the band fills the top 300 points, with a 6-point
        // accent stripe under it.
        NewPage();
        // A band in the editor's window colour with the product's name.
        SetColour(mCr, kCoverBand);
        cairo_rectangle(mCr, 0, 0, kPageWidth, 300);
        cairo_fill(mCr);
        SetColour(mCr, kAccent);
        cairo_rectangle(mCr, 0, 300, kPageWidth, 6);
        cairo_fill(mCr);
        cairo_set_source_rgb(mCr, 0.90, 0.91, 0.92);
        Font(30.0, true);
        Text(kLeft, 170.0, mDocument.mTitle);
        Font(18.0, false);
        SetColour(mCr, kAccent);
        Text(kLeft, 205.0, mDocument.mSubtitle);
        Font(10.0, false);
        cairo_set_source_rgb(mCr, 0.60, 0.63, 0.67);
        Text(kLeft, 232.0, mDocument.mVersion);
        // The cover picture starts 44 points below the stripe.
        mY = 350.0;
        if (picture.width > 0) {
            DrawPicture(picture, kLeft, mY, kTextWidth);
        }
        Font(9.0, false);
        SetColour(mCr, kSecondary);
        Text(kLeft, kBottom, "For the Skylet wireless MIDI keyboard controller.");
        // Closes the cover, so the contents page opens a new one.
        FinishPage();
    }

    void DrawContents() {
        NewPage();
        Font(22.0, true);
        SetColour(mCr, kText);
        Text(kLeft, mY + 22.0, "Contents");
        mY += 48.0;
        const std::vector<Heading> none;
        const std::vector<Heading>& headings = mKnown != nullptr ? *mKnown : none;
        // The first pass does not know the headings yet; it reserves their lines all the same.
        const size_t count = mKnown != nullptr ? headings.size() : CountHeadings();
        for (size_t i = 0; i < count; ++i) {
            const bool chapter = i < headings.size() ? headings[i].chapter : true;
            const double leading = chapter ? 22.0 : 16.0;
            Need(leading);
            if (i >= headings.size()) {
                mY += leading;
                continue;
            }
            const Heading& heading = headings[i];
            const std::string page = std::to_string(heading.page);
            const double x = chapter ? kLeft : kLeft + 16.0;
            const double baseline = mY + (chapter ? 16.0 : 11.0);
            // Cairo's internal link syntax: the target page and position the heading was recorded
            // at.
            char link[96];
            std::snprintf(link, sizeof link, "page=%d pos=[%.1f %.1f]", heading.page, kLeft, heading.y);
            cairo_tag_begin(mCr, CAIRO_TAG_LINK, link);
            Font(chapter ? 11.0 : 9.5, chapter);
            SetColour(mCr, chapter ? kText : kSecondary);
            Text(x, baseline, heading.title);
            const double titleEnd = x + Advance(heading.title) + 6.0;
            Text(kRight - Advance(page), baseline, page);
            // Dots from the title to the number.
            cairo_set_source_rgb(mCr, 0.70, 0.72, 0.75);
            // A dot every 5 points from 6 points after the title to 8 points before the page
            // number; one fill draws them all.
            for (double dot = titleEnd; dot < kRight - Advance(page) - 8.0; dot += 5.0) {
                cairo_rectangle(mCr, dot, baseline - 1.0, 0.8, 0.8);
            }
            cairo_fill(mCr);
            cairo_tag_end(mCr, CAIRO_TAG_LINK);
            mY += leading;
        }
    }
    // Counts the blocks that call AddOutline, matching the number of headings the drawing pass
    // receives.
    size_t CountHeadings() const {
        return static_cast<size_t>(std::count_if(
            mDocument.mBlocks.begin(), mDocument.mBlocks.end(),
            [](const Block& b) { return b.kind == Kind::kChapter || b.kind == Kind::kSection; }));
    }

    void AddOutline(bool chapter, const std::string& title) {
        // Recorded on both passes; the first pass's list is what Write hands to the second.
        mHeadings.push_back({chapter, title, mPage, mY});
        // The measuring surface's output is thrown away, so outline entries are only added on the
        // drawing pass.
        if (mKnown == nullptr) {
            return;
        }
        char link[96];
        std::snprintf(link, sizeof link, "page=%d pos=[%.1f %.1f]", mPage, kLeft, mY);
        const int id =
            cairo_pdf_surface_add_outline(mSurface, chapter ? CAIRO_PDF_OUTLINE_ROOT : mChapterOutline,
                                          title.c_str(), link, CAIRO_PDF_OUTLINE_FLAG_OPEN);
        if (chapter) {
            mChapterOutline = id;
        }
    }

    void DrawChapter(const std::string& title) {
        // Every chapter opens a page; mChapterPage keeps the running header off that page.
        NewPage();
        mChapter = title;
        mChapterPage = mPage;
        AddOutline(true, title);
        Font(22.0, true);
        SetColour(mCr, kText);
        Text(kLeft, mY + 22.0, title);
        SetColour(mCr, kAccent);
        cairo_rectangle(mCr, kLeft, mY + 34.0, 48.0, 3.0);
        cairo_fill(mCr);
        // 56 points cover the 22-point title and the accent bar at 34 points below the top.
        mY += 56.0;
    }

    // The height of the start of a block that a heading before it keeps on its page.
    double StartHeight(const Block& block) {
        if (block.kind == Kind::kTable && !block.rows.empty()) {
            return std::min(TableHeight(block.rows, block.widths), kBottom - kTop - 100.0);
        }
        if (block.kind == Kind::kFigure && block.picture.width > 0) {
            const double width =
                std::min(kTextWidth * block.share, block.picture.width * 72.0 / kMinimumPictureDpi);
            return block.picture.height * width / block.picture.width + 30.0;
        }
        return 4 * kBodyLeading;
    }

    void DrawSection(const std::string& title, double keep) {
        // A heading stays on the page of the start of what it heads.
        Need(32.0 + keep);
        // No gap above a heading that opens a page.
        if (mY > kTop) {
            mY += 8.0;
        }
        // The outline records the position after the gap, so links land on the heading itself.
        AddOutline(false, title);
        Font(13.0, true);
        SetColour(mCr, kAccentDark);
        Text(kLeft, mY + 13.0, title);
        mY += 24.0;
    }

    void DrawList(const std::vector<std::string>& items, bool numbered) {
        int number = 1;
        for (const std::string& item : items) {
            const std::vector<Word> words = WordsOf(item);
            const double indent = numbered ? 20.0 : 14.0;
            Font(kBodySize, false);
            const double height = FlowWords(words, kLeft + indent, kTextWidth - indent, kBodySize,
                                            kBodyLeading, kText, false, 0.0);
            // The marker is kept with at most the first three lines (43.5 points), so a long item
            // can start near the bottom and continue on the next page.
            Need(std::min(height, 3 * kBodyLeading));
            const std::string mark = numbered ? std::to_string(number++) + "." : "\u2022";
            Font(kBodySize, numbered);
            SetColour(mCr, numbered ? kAccentDark : kText);
            Text(kLeft + 2.0, mY + kBodySize, mark);
            // An item too tall for the rest of the page is drawn line by line across pages;
            // otherwise it is drawn in one piece at the current position.
            if (mY + height > kBottom) {
                DrawWords(words, kLeft + indent, kTextWidth - indent, kBodySize, kBodyLeading, kText);
            } else {
                mY += FlowWords(words, kLeft + indent, kTextWidth - indent, kBodySize, kBodyLeading, kText,
                                true, mY);
            }
            // 3 points between items and 5 after the list.
            mY += 3.0;
        }
        mY += 5.0;
    }

    static constexpr double kTableSize = 8.8;
    static constexpr double kTableLeading = 12.0;
    static constexpr double kTablePad = 4.5;

    // The tallest cell sets the row; cells beyond the given widths are ignored. A row of one-line
    // cells is 12 + 2 × 4.5 − 2 = 19 points.
    double TableRowHeight(const std::vector<std::string>& row, const std::vector<double>& widths, bool head) {
        double tallest = 0.0;
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c) {
            tallest = std::max(tallest,
                               FlowWords(WordsOf(row[c], head), 0.0, widths[c] * kTextWidth - 2 * kTablePad,
                                         kTableSize, kTableLeading, kText, false, 0.0));
        }
        return tallest + 2 * kTablePad - 2.0;
    }
    double TableHeight(const std::vector<std::vector<std::string>>& rows, const std::vector<double>& widths) {
        // Starts with the 12 points DrawTable adds after the table, so StartHeight and Need count
        // that gap too.
        double height = 12.0;
        for (size_t r = 0; r < rows.size(); ++r) {
            height += TableRowHeight(rows[r], widths, r == 0);
        }
        return height;
    }

    void DrawTable(const std::vector<std::vector<std::string>>& rows, const std::vector<double>& widths) {
        if (rows.empty()) {
            return;
        }
        constexpr double kSize = kTableSize;
        constexpr double kLeading = kTableLeading;
        constexpr double kPad = kTablePad;
        std::vector<double> columns;
        for (double share : widths) {
            // Shares become points: a share of 0.25 is 116.82 points.
            columns.push_back(share * kTextWidth);
        }
        const auto rowHeight = [&](const std::vector<std::string>& row, bool head) {
            return TableRowHeight(row, widths, head);
        };
        const auto drawRow = [&](const std::vector<std::string>& row, bool head) {
            const double height = rowHeight(row, head);
            if (head) {
                SetColour(mCr, kTableHead);
                cairo_rectangle(mCr, kLeft, mY, kTextWidth, height);
                cairo_fill(mCr);
            }
            double x = kLeft;
            for (size_t c = 0; c < row.size() && c < columns.size(); ++c) {
                FlowWords(WordsOf(row[c], head), x + kPad, columns[c] - 2 * kPad, kSize, kLeading, kText,
                          true, mY + kPad - 1.0);
                x += columns[c];
            }
            SetColour(mCr, kRule);
            cairo_set_line_width(mCr, 0.6);
            cairo_move_to(mCr, kLeft, mY + height);
            cairo_line_to(mCr, kRight, mY + height);
            cairo_stroke(mCr);
            mY += height;
        };
        // A table that fits on a page is kept whole; a longer one starts with two rows at least.
        const double whole = TableHeight(rows, widths);
        // A table up to 693.89 points high moves whole to a new page if needed; a longer one only
        // asks for its header and first body row.
        Need(whole <= kBottom - kTop
                 ? whole
                 : rowHeight(rows[0], true) + (rows.size() > 1 ? rowHeight(rows[1], false) : 0.0));
        SetColour(mCr, kRule);
        cairo_set_line_width(mCr, 0.6);
        cairo_move_to(mCr, kLeft, mY);
        cairo_line_to(mCr, kRight, mY);
        cairo_stroke(mCr);
        drawRow(rows[0], true);
        for (size_t r = 1; r < rows.size(); ++r) {
            // A row that would cross the bottom opens a page, and the header row is drawn again at
            // its top.
            if (mY + rowHeight(rows[r], false) > kBottom) {
                NewPage();
                drawRow(rows[0], true);
            }
            drawRow(rows[r], false);
        }
        mY += 12.0;
    }

    // Draws the picture scaled to width at (x, y); returns its height on the page.
    double DrawPicture(const Picture& picture, double x, double y, double width) {
        // The width is capped at pixels × 72 / 110 points: a 400-pixel picture is at most 261.82
        // points wide, whatever width is asked for.
        width = std::min(width, picture.width * 72.0 / kMinimumPictureDpi);
        const double scale = width / picture.width;
        const double height = picture.height * scale;
        // The pixel buffer is wrapped without copying; the stride of width × 4 bytes matches
        // Picture's rows without padding, and the surface is destroyed right after painting.
        cairo_surface_t* image = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(picture.pixels.data())),
            CAIRO_FORMAT_ARGB32, picture.width, picture.height, picture.width * 4);
        cairo_save(mCr);
        cairo_translate(mCr, x, y);
        cairo_scale(mCr, scale, scale);
        cairo_set_source_surface(mCr, image, 0, 0);
        // The pixels as they are: a viewer scales them itself, without Cairo's blur.
        cairo_pattern_set_filter(cairo_get_source(mCr), CAIRO_FILTER_GOOD);
        cairo_paint(mCr);
        cairo_restore(mCr);
        cairo_surface_destroy(image);
        SetColour(mCr, kRule);
        cairo_set_line_width(mCr, 0.5);
        // A thin rule frames the picture at its drawn size.
        cairo_rectangle(mCr, x, y, width, height);
        cairo_stroke(mCr);
        return height;
    }

    void DrawFigure(const Picture& picture, const std::string& caption, double share,
                    const std::vector<Marker>& markers) {
        // A picture with no pixels draws nothing, and its caption is dropped with it.
        if (picture.width <= 0 || picture.height <= 0) {
            return;
        }
        const double width = std::min(kTextWidth * share, picture.width * 72.0 / kMinimumPictureDpi);
        const double height = picture.height * width / picture.width;
        // The caption wraps to the picture's width but never to less than 200 points.
        const double captionHeight =
            caption.empty()
                ? 0.0
                : FlowWords(WordsOf(caption), 0.0, std::max(width, 200.0), 8.5, 11.5, kSecondary, false, 0.0);
        Need(height + captionHeight + 14.0);
        mY += 4.0;
        // The figure is centred in the text column.
        const double left = kLeft + (kTextWidth - width) / 2.0;
        DrawPicture(picture, left, mY, width);
        const double scale = width / picture.width;
        for (const Marker& marker : markers) {
            // Marker positions are picture pixels scaled like the picture, relative to its top
            // left corner.
            const double cx = left + marker.x * scale;
            const double cy = mY + marker.y * scale;
            cairo_new_path(mCr);
            // 6.2832 radians is about a full turn, giving a disc of radius 6.5 points.
            cairo_arc(mCr, cx, cy, 6.5, 0.0, 6.2832);
            SetColour(mCr, kAccentDark);
            cairo_fill_preserve(mCr);
            cairo_set_source_rgb(mCr, 1.0, 1.0, 1.0);
            cairo_set_line_width(mCr, 1.2);
            cairo_stroke(mCr);
            Font(7.5, true);
            // The white ring colour is still the source, so the label is drawn in white and
            // centred on the disc.
            Text(cx - Advance(marker.label) / 2.0, cy + 2.7, marker.label);
        }
        mY += height + 6.0;
        if (!caption.empty()) {
            mY += FlowWords(WordsOf(caption), left, std::max(width, 200.0), 8.5, 11.5, kSecondary, true, mY);
        }
        mY += 10.0;
    }

    void DrawNote(const std::string& text) {
        const std::vector<Word> words = WordsOf(text);
        // The box is the text height plus 7 points of padding above and below; the text is
        // indented 14 points and 24 narrower than the column.
        const double height = FlowWords(words, 0.0, kTextWidth - 24.0, 9.5, 13.5, kText, false, 0.0) + 14.0;
        Need(height);
        SetColour(mCr, kNoteFill);
        cairo_rectangle(mCr, kLeft, mY, kTextWidth, height);
        cairo_fill(mCr);
        SetColour(mCr, kAccent);
        // A 3-point accent bar along the box's left edge.
        cairo_rectangle(mCr, kLeft, mY, 3.0, height);
        cairo_fill(mCr);
        FlowWords(words, kLeft + 14.0, kTextWidth - 24.0, 9.5, 13.5, kText, true, mY + 7.0);
        mY += height + 10.0;
    }

    const GuideDocument& mDocument;
    cairo_surface_t* mSurface;
    const std::vector<Heading>* mKnown;
    cairo_t* mCr = nullptr;
    bool mPageOpen = false;
    int mPage = 0;
    // The top of the next piece of content on the current page.
    double mY = kTop;
    std::string mChapter;
    int mChapterPage = 0;
    // The outline id of the latest chapter, under which sections are filed.
    int mChapterOutline = CAIRO_PDF_OUTLINE_ROOT;
    std::vector<Heading> mHeadings;
};

namespace {

// A write callback that accepts and drops every byte, so the measuring pass writes no file.
cairo_status_t DiscardBytes(void*, const unsigned char*, unsigned int) {
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool GuideDocument::Write(const std::string& path, std::string& error) const {
    std::vector<Layout::Heading> headings;
    {
        cairo_surface_t* measure =
            cairo_pdf_surface_create_for_stream(&DiscardBytes, nullptr, kPageWidth, kPageHeight);
        Layout layout(*this, measure, nullptr);
        layout.Run();
        // The headings are copied out before the layout and its surface go away.
        headings = layout.GetHeadings();
        cairo_surface_destroy(measure);
    }
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kPageWidth, kPageHeight);
    // Title, a fixed author and the version string go into the PDF's metadata.
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, (mTitle + " " + mSubtitle).c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_AUTHOR, "Tarvel");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT, mVersion.c_str());
    {
        Layout layout(*this, surface, &headings);
        layout.Run();
    }
    // Finishing writes the file; the status is read only after it, so write failures are caught,
    // and error is set only when false is returned.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace UserGuide
