#pragma once

#include <string>
#include <vector>

#include "UserGuide/EditorPictures.h"

namespace UserGuide {

// A manual as a list of blocks (chapters, sections, paragraphs, lists, tables, pictures, notes),
// laid out on A4 pages with Cairo's PDF surface: a title page, a table of contents with page
// numbers, every chapter on a new page, a running foot with the page number, and the chapters and
// sections as the PDF's bookmarks. Text is UTF-8 in DejaVu Sans, wrapped at spaces; a block that
// does not fit the rest of a page starts the next one (a table row by row).
class GuideDocument {
public:
    GuideDocument(std::string title, std::string subtitle, std::string version);

    void Cover(const Picture& picture);
    void Chapter(const std::string& title);
    // A section; newPage starts it on a page of its own.
    void Section(const std::string& title, bool newPage = false);
    void Paragraph(const std::string& text);
    // A paragraph that starts with a term in bold.
    void Term(const std::string& term, const std::string& text);
    void Bullets(const std::vector<std::string>& items);
    void Steps(const std::vector<std::string>& items);
    // Rows of cells; the first row is the header. widths: each column's share of the text width.
    void Table(const std::vector<std::vector<std::string>>& rows, const std::vector<double>& widths);
    // A numbered mark on a picture, at a point of the picture in pixels.
    struct Marker {
        int32_t x;
        int32_t y;
        std::string label;
    };
    // A picture scaled to a share of the text width (never above its size at 110 dots per inch),
    // with its marks and a caption under it.
    void Figure(const Picture& picture, const std::string& caption, double widthShare = 1.0,
                const std::vector<Marker>& markers = {});
    // A framed remark.
    void Note(const std::string& text);

    // Writes the PDF; false with the reason in error when it cannot be written.
    bool Write(const std::string& path, std::string& error) const;

private:
    enum class Kind {
        kCover,
        kChapter,
        kSection,
        kParagraph,
        kTerm,
        kBullets,
        kSteps,
        kTable,
        kFigure,
        kNote
    };
    struct Block {
        Kind kind = Kind::kParagraph;
        std::string text;
        std::string term;
        std::vector<std::string> items;
        std::vector<std::vector<std::string>> rows;
        std::vector<double> widths;
        Picture picture;
        double share = 1.0;
        std::vector<Marker> markers;
    };
    class Layout;

    Block& Add(Kind kind);

    std::string mTitle;
    std::string mSubtitle;
    std::string mVersion;
    std::vector<Block> mBlocks;
};

}  // namespace UserGuide
