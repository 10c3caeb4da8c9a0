// brivex-mkmanual <manual.md> <output.pdf>
// Renders the user manual from its Markdown source into a PDF, with the
// program's own skin images in it.
#include "mkmanual/CManualFigures.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextTable>

#include <cstdio>

namespace {

QString ReadSource(const QString& path, bool& ok) {
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly | QIODevice::Text);
    return ok ? QString::fromUtf8(file.readAll()) : QString();
}

// Headings in the skin's teal and navy, tables with thin single rules.
void StyleDocument(QTextDocument& document) {
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(10);
    document.setDefaultFont(body);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 0) {
            continue;
        }
        QTextCursor cursor(block);
        cursor.select(QTextCursor::BlockUnderCursor);
        QTextCharFormat heading;
        heading.setForeground(level == 2 ? QColor(0x10, 0x86, 0x9C) : QColor(0x0E, 0x2A, 0x38));
        cursor.mergeCharFormat(heading);
    }
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setBorderCollapse(true);
            format.setBorder(0.6);
            format.setBorderBrush(QColor(0x9C, 0xB8, 0xC2));
            format.setCellPadding(3);
            format.setCellSpacing(0);
            table->setFormat(format);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: brivex-mkmanual <manual.md> <output.pdf>\n");
        return 2;
    }
    bool ok = false;
    const QString source = ReadSource(QString::fromLocal8Bit(argv[1]), ok);
    if (!ok) {
        std::fprintf(stderr, "brivex-mkmanual: cannot read %s\n", argv[1]);
        return 1;
    }

    QTextDocument document;
    // Loading Markdown clears the document's resources, so the figures are
    // added after it.
    document.setMarkdown(source, QTextDocument::MarkdownDialectGitHub);
    for (const auto& [name, image] : CManualFigures::All()) {
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    StyleDocument(document);

    // The PDF is written beside its final name and renamed, so a failed run
    // never leaves a truncated manual behind.
    const QString target = QString::fromLocal8Bit(argv[2]);
    const QString partial = target + QStringLiteral(".part");
    {
        QPdfWriter writer(partial);
        writer.setTitle(QStringLiteral("Brivex User Manual"));
        writer.setCreator(QStringLiteral("brivex-mkmanual"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(18, 16, 18, 16), QPageLayout::Millimeter));
        writer.setResolution(144);
        document.print(&writer);
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        std::fprintf(stderr, "brivex-mkmanual: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
