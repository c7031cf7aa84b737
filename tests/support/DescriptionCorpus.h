/*
 * Builds test texts full of tags, from tidy markup to broken bytes. DescriptionCorpus takes the
 * fixed texts, adds one generated text per language, then runs each of these through Damaged with
 * a series of seeds. The random parts take raw std::mt19937 numbers and reduce them with %, with
 * no standard distribution, so a seed draws the same numbers with every standard library. Texts
 * are handled as bytes, not characters, so a cut or an insertion can split a UTF-8 sequence, and
 * readers of the corpus must accept invalid UTF-8.
 */
#pragma once

// POI descriptions for the rich-text tests and benchmark: real-looking ones in Hungarian,
// English and German as site editors write them, ones with tags written in every odd way, long
// generated ones, and seeded random damage to all of them.

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace guide::testing {

// One corpus entry. The name is a label for messages and plays no part in the text; damaged copies
// extend the name of the text they came from.
struct CorpusText {
    std::string Name;
    // Raw bytes, usually UTF-8 but not always: some entries hold Latin-1 letters or a lone 0xFF.
    std::string Text;
};

inline std::vector<CorpusText> HandwrittenDescriptions() {
    // The position of an entry feeds the seeds in DescriptionCorpus, so a new entry anywhere but
    // at the end changes the damage done to those after it. In the Latin-1 entry the literals are
    // split after \xdf and \xfc because the next letters, e and c, are hex digits and would
    // otherwise be read as part of the escape.
    return {
        {"hu altar",
         "A főoltárt <b>1748-ban</b> emelték vörös és fehér márványból. Négy oszlopa között a kolostor "
         "védőszentjének megdicsőülése látható.\n<h1 title='Az oltárkép'>\nA festményt egy bécsi mester "
         "készítette. A fény a kupola ablakain át délben éppen a szent arcára esik.\n"
         "<img src='media/pois/altar_detail.jpg'>\n<i>Az oltárkép részlete.</i>\n"},
        {"hu organ with rule",
         "Az orgonát 1762-ben építették.  Huszonnégy regiszterének nagy része   ma is az eredeti síp.\n<hr>\n"
         "<h1 title=\"Hangversenyek\">Nyáron minden vasárnap délután hangversenyt tartanak.\n\n"
         "Belépő: 1500 Ft, diákoknak 800 Ft."},
        {"en chapel",
         "<img src=\"media/pois/chapel.jpg\">The chapel was built in the thirteenth century and rebuilt "
         "after "
         "the fire of 1760.\n<h1 title='Frescoes'>Its frescoes were uncovered in 1931 under three layers of "
         "lime.\n<img src='media/pois/fresco_1.jpg'><img src='media/pois/fresco_2.jpg'>\n<hr>"},
        {"de crypt",
         "Die Krypta unter dem Chor ist der älteste Teil der Abtei. „Hier ruhen die Äbte“, steht über dem "
         "Eingang.\n<h1 title=\"Die Gruft der Äbte\">\nDie Grabplatten aus Rotmarmor zeigen Wappen und "
         "Inschriften; die älteste stammt aus dem Jahr 1214.\n<img src='media/pois/krypta.webp'>\n"
         "<h1 title='Öffnungszeiten'>Täglich 9–17 Uhr, im Winter geschlossen. Fußboden uneben!"},
        {"de clock picture named like the rule",
         "Die Turmuhr von 1820.\n<img src='media/pois/uhr.jpg'>\nSie geht bis heute auf die Minute genau."},
        {"attributes in odd orders",
         "<img alt=\"Die Orgel\" class='wide' src=\"media/a.jpg\" width=300>Text.\n"
         "<img data-src='media/lazy.jpg' src='media/real.jpg'>\n<h1 class=\"x\" title=\"Cím\" id='y'>\n"
         "<img src = 'media/spaced.jpg'> after <img src='media/b.jpg' alt='b'>\n<h1 title=Unquoted>"},
        {"upper case with a lower-case marker",
         "<IMG SRC=\"media/A.JPG\">Erste Zeile.<Hr><H1 TITLE='Groß'>\n<hr>\nEnde."},
        {"upper case only", "<IMG SRC='media/a.jpg'> <HR> <H1 TITLE='Groß'> Nur Großbuchstaben."},
        {"line breaks inside tags",
         "Before.\n<img\nsrc='media/a.jpg'>\n<h1\ntitle='Split'>\n<img src='media/a\n.jpg'>\n"
         "<h1 title='Also\nsplit'> After. <img src='media/ok.jpg'>"},
        {"unclosed tags", "Start <img src='media/a.jpg' and no end.\n<h1 title='Never closed\nNext line <hr\n"
                          "<img src=\"media/mixed.jpg'>\n<hr/> <hr /> <br> done <h1 title='x'>"},
        {"quotes in titles",
         "<h1 title=\"Szent István's kápolna\">\n<h1 title='He said \"no\"'>\n<h1 title=\"\">Text'>\n"
         "<img src=''>\n<img src=\"\" alt='x'>"},
        {"closing tags", "<h1 title='Title'>Title</h1>\n<img src='media/a.jpg'></img>\nText</p>"},
        {"windows line ends", "Első sor.\r\n<hr>\r\n<h1 title='Második'>\r\nHarmadik sor.\r\n"},
        {"spaces and tabs", "\t  Leading  \u00a0spaces\u00a0\n<hr>\n  trailing\t \u3000\n\n"},
        {"Latin-1 bytes", "Stra\xdf"
                          "e und Br\xfc"
                          "cke <img src='media/\xe9t\xe9.jpg'> <img src='media/ok.jpg'> \xff<hr>\xc3"},
        {"emoji and combining marks", "Szép 🌹 kert e\u0301s <img src='media/🌹.jpg'> <h1 title='Ünnep 🎉'>"},
        {"long s and odd letters",
         "<img ſrc='media/long-s.jpg'> <İmg src='media/dotted.jpg'> <h1 tıtle='x'>"},
        {"tags back to back", "<hr><hr><h1 title='a'><img src='media/b.jpg'><h1 title='c'>"},
        {"tag inside a source", "<img src='<hr>'> and <img src=\"media/x.jpg?<h1 title='q'>\">"},
        {"repeated identical tags", "a <hr> b <hr> a <hr> b <img src='m.jpg'> a <img src='m.jpg'>"},
        {"climbing and absolute sources",
         "<img src='../../etc/passwd'> <img src='/etc/hostname'> <img src='..\\..\\x.png'>"
         " <img src='C:\\x.png'> <img src='file:///etc/passwd'> <img src='http://s/Images/../../x.jpg'>"
         " <img src='http://s/Images/ok.jpg'> <img src='media/../media/ok.jpg'>"},
        {"empty", ""},
        {"only white space", " \n\t\n "},
        {"only a rule", "<hr>"},
        {"ends with a line break after a tag", "word <hr>\n"},
    };
}

// A description of about `words` words in paragraphs, with `pictures` pictures and a heading
// every few paragraphs, in one of the three languages (0 hu, 1 en, 2 de).
inline std::string LongDescription(int words, int pictures, int language, unsigned seed = 1) {
    // No word holds a quote or an angle bracket, so a heading title made from one stays well
    // formed until Damaged gets at it.
    static const std::vector<std::vector<std::string>> vocabulary = {
        {"a",          "templom", "kolostor", "oltár",   "freskó", "századi",  "épült",
         "márványból", "és",      "szent",    "kápolna", "ablak",  "festmény", "boltozat",
         "díszítés",   "ősi",     "kő",       "barokk",  "hajó",   "torony"},
        {"the",   "church",   "monastery", "altar", "fresco",  "century", "built",
         "from",  "marble",   "and",       "saint", "chapel",  "window",  "painting",
         "vault", "ornament", "ancient",   "stone", "baroque", "nave"},
        {"die",     "Kirche",  "Abtei", "Altar",  "Fresko",  "Jahrhundert", "erbaut",
         "aus",     "Marmor",  "und",   "heilig", "Kapelle", "Fenster",     "Gemälde",
         "Gewölbe", "Schmuck", "uralt", "Stein",  "Barock",  "Straße"},
    };
    // The remainder keeps the index inside the three lists: 3 gives Hungarian again.
    const auto& words_ = vocabulary[size_t(language) % 3];
    // All choices below draw from this one generator in turn, so an extra draw anywhere changes
    // the rest of the text for the same seed.
    std::mt19937 random(seed);
    std::string text;
    // Paragraphs average 60 words, so 5000 words give 83 of them. The minimum of one also keeps
    // the division in the picture rule below from dividing by zero.
    const int paragraphs = std::max(1, words / 60);
    int picture = 0;
    for (int p = 0; p < paragraphs; ++p) {
        // Headings come before paragraphs 1, 5, 9 and so on, counted from 0, so a text of a single
        // paragraph has none.
        if (p % 4 == 1) {
            text += "<h1 title='" + words_[random() % words_.size()] + " " + std::to_string(p) + "'>\n";
        }
        // 40 to 80 words, which is why the total is only about the number asked for.
        const int length = 40 + int(random() % 41);
        for (int w = 0; w < length; ++w) {
            std::string word = words_[random() % words_.size()];
            if (w == 0) {
                // Works on the first byte only: in the C locale "templom" becomes "Templom", while
                // "épült" stays as it is because its first letter takes two bytes. The cast is
                // needed since toupper is undefined for negative char values.
                word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
            }
            text += word;
            // The last word closes the paragraph without drawing a number; after the others, about
            // one in nine ends a sentence.
            text += (w + 1 == length) ? ".\n" : (random() % 9 == 0 ? ". " : " ");
        }
        // Spreads the pictures evenly by comparing the share due so far with the number placed.
        // With 20 pictures in 83 paragraphs, p = 3 gives 80 / 83 = 0 and places none, p = 4 gives
        // 100 / 83 = 1 and places the first.
        if (picture < pictures && (p + 1) * pictures / paragraphs > picture) {
            text += "<img src='media/pois/detail_" + std::to_string(picture++) + ".jpg'>\n";
        }
    }
    // The loop above places at most one picture per paragraph, so this adds the remainder when
    // there are more pictures than paragraphs.
    while (picture < pictures) {
        text += "<img src='media/pois/detail_" + std::to_string(picture++) + ".jpg'>\n";
    }
    return text;
}

// Seeded random damage: tag fragments, quotes, line breaks and odd bytes put in, pieces cut out
// and letters switched to capitals.
inline std::string Damaged(const std::string& text, unsigned seed) {
    // Mostly halves of tags, which can open a tag or quote that the text never closes or closes
    // much later. The long s is here because Unicode case folding treats it as an s.
    static const std::vector<std::string> fragments = {"<img",
                                                       " src='",
                                                       "'",
                                                       "\"",
                                                       ">",
                                                       "<hr>",
                                                       "<h1 title=\"",
                                                       "<h1 title='",
                                                       "\n",
                                                       "<IMG SRC=",
                                                       "<HR>",
                                                       "ő",
                                                       "\xff",
                                                       "<",
                                                       " title=",
                                                       "src=\"",
                                                       "<img src='media/x.jpg'>",
                                                       "\r\n",
                                                       "ſ",
                                                       "\u00a0"};
    std::mt19937 random(seed);
    std::string out = text;
    // One to six edits, each made on the result of the one before.
    const int edits = 1 + int(random() % 6);
    for (int e = 0; e < edits; ++e) {
        // The position may equal the size, which lets an insertion land at the very end. An empty
        // text always gets position 0.
        const size_t at = out.empty() ? 0 : random() % (out.size() + 1);
        switch (random() % 3) {
        case 0:
            out.insert(at, fragments[random() % fragments.size()]);
            break;
        case 1:
            // Removes 0 to 11 bytes; erase stops at the end of the text by itself, and a position
            // equal to the size removes nothing.
            out.erase(at, random() % 12);
            break;
        default:
            // Covers up to 19 bytes, clipped to the text. In the C locale only ASCII letters
            // change, so a copy can come out equal to its source.
            for (size_t i = at, end = std::min(out.size(), at + random() % 20); i < end; ++i) {
                out[i] = char(std::toupper(static_cast<unsigned char>(out[i])));
            }
        }
    }
    return out;
}

// Everything above: the handwritten texts, long ones in each language, and damaged copies.
inline std::vector<CorpusText> DescriptionCorpus(int damagedCopies = 40) {
    std::vector<CorpusText> corpus = HandwrittenDescriptions();
    const char* languages[] = {"hu", "en", "de"};
    for (int language = 0; language < 3; ++language) {
        // Seeds 7, 8 and 9, so the three texts differ in their layout as well as in their words.
        corpus.push_back({std::string("long ") + languages[language],
                          LongDescription(5000, 20, language, 7 + unsigned(language))});
    }
    // Taken before the loop because the loop appends to the same vector; with the live size,
    // damaged copies would be damaged in turn without end.
    const size_t originals = corpus.size();
    for (size_t i = 0; i < originals; ++i) {
        for (int copy = 0; copy < damagedCopies; ++copy) {
            // Text 3, copy 5 gets seed 3005. Seeds stay distinct up to 1000 copies per text.
            const unsigned seed = unsigned(i * 1000 + copy);
            // The seed in the name is enough to rebuild a failing text: call Damaged on the named
            // original with it. By default 28 originals with 40 copies each make 1148 entries.
            corpus.push_back(
                {corpus[i].Name + " damaged #" + std::to_string(seed), Damaged(corpus[i].Text, seed)});
        }
    }
    return corpus;
}

} // namespace guide::testing
