/*
 * Writes the contact sheet as one HTML page: a heading for each language, a sheet of figures for
 * each run of pages of one kind, and in each figure either the picture or the reason it is
 * missing. Text from the content passes through the escaping function before it enters the markup.
 * The page is written under a temporary name and then renamed, so a reader does not meet a
 * half-written index.
 */
#include "tools/content/preview/PreviewIndex.h"

#include <fstream>

namespace guide {

namespace {

// Works byte by byte, which suits UTF-8: the bytes of a multi-byte character never equal one of
// these ASCII signs and pass unchanged. Single quotes are left alone, so attributes have to use
// double quotes, as they do below.
std::string Html(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

const char* Style = R"(body{font-family:sans-serif;margin:24px;background:#f4f1ec;color:#222}
h1{font-weight:600}h2{margin-top:32px;border-bottom:1px solid #ccc}h3{margin:20px 0 8px;color:#555}
.sheet{display:flex;flex-wrap:wrap;gap:16px}
figure{margin:0;width:200px}figure img{width:200px;border:1px solid #bbb;background:#fff}
figcaption{font-size:12px;margin-top:4px}figcaption b{font-family:monospace}
.missing{width:198px;height:120px;border:1px dashed #b55;color:#933;font-size:12px;padding:8px;box-sizing:border-box}
)";

} // namespace

void WritePreviewIndex(const std::filesystem::path& out, const std::string& title,
                       const std::vector<PreviewLanguage>& languages) {
    std::filesystem::create_directories(out);
    const std::filesystem::path temporary = out / "index.html.tmp";
    {
        // The enclosing block closes the stream, and so flushes it, before the file is renamed.
        std::ofstream html(temporary, std::ios::trunc);
        html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << Html(title)
             << "</title>\n<style>" << Style << "</style></head><body>\n<h1>" << Html(title) << "</h1>\n";
        for (const PreviewLanguage& language : languages) {
            html << "<h2 id=\"" << Html(language.Language) << "\">" << Html(language.Language) << "</h2>\n";
            // Empty means that no sheet is open yet in this language. Pages of one kind must stand
            // next to each other, or their heading appears again.
            std::string kind;
            for (const PreviewPage& page : language.Pages) {
                if (page.Kind != kind) {
                    html << (kind.empty() ? "" : "</div>\n") << "<h3>" << Html(page.Kind)
                         << "</h3>\n<div class=\"sheet\">\n";
                    kind = page.Kind;
                }
                // Relative to the index, which lies beside the language folders, so the output
                // folder can be moved as a whole.
                const std::string file = language.Language + "/" + page.File;
                const std::string caption =
                    "<figcaption><b>" + Html(page.File) + "</b> " + Html(page.Title) + "</figcaption>";
                // A recorded error decides, even if an older picture of the page still lies in the
                // folder.
                auto error = language.Errors.find(page.File);
                if (error == language.Errors.end()) {
                    html << "<figure id=\"" << Html(file) << "\"><a href=\"" << Html(file) << "\"><img src=\""
                         << Html(file) << "\" loading=\"lazy\" alt=\"" << Html(page.Title) << "\"></a>"
                         << caption << "</figure>\n";
                } else {
                    html << "<figure id=\"" << Html(file)
                         << "\"><div class=\"missing\">not drawn: " << Html(error->second) << "</div>"
                         << caption << "</figure>\n";
                }
            }
            // Closes the last sheet; a language without pages has opened none.
            if (!kind.empty()) {
                html << "</div>\n";
            }
        }
        html << "</body></html>\n";
    }
    // Both names are in the same folder, so the rename replaces an existing index in one step.
    std::filesystem::rename(temporary, out / "index.html");
}

} // namespace guide
