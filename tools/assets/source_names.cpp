/*
 * Finds the asset names a C++ source builds and holds them against the manifest. The Lexer cuts
 * the source into tokens; scanSource looks for literals that end in an asset extension and walks
 * the '+' chain before each one backwards, turning it into pieces of fixed text and holes. The
 * pieces serve for matching, while the written form serves for exemptions, messages and lookup of
 * full names. scanTree does this for whole folders, and check then reports the uses that neither
 * an exemption nor a manifest entry accounts for. The reading is by tokens alone, without types or
 * values, so whatever cannot be told becomes a hole that accepts more.
 */
#include "tools/assets/source_names.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace assetnames {

namespace {

// A literal has to end in one of these, in this exact case, to be taken for an asset name.
constexpr std::string_view kExtensions[] = {".png", ".mp3", ".plist", ".json", ".atlas"};

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool hasAssetExtension(std::string_view s) {
    return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&](std::string_view e) { return endsWith(s, e); });
}

// Tells a bare ".png" from a name that ends in it. scanSource and hasNoStem both depend on the
// difference.
bool isExtensionOnly(std::string_view s) {
    return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&](std::string_view e) { return s == e; });
}

// ---- a small C++ lexer: enough to find string literals and the '+' chains around them

struct Token {
    enum Kind { Str, Ident, Number, Punct };
    Kind kind = Punct;
    std::string text;  // Str: the decoded contents
    int line = 0;
};

bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Simple escapes are decoded; anything else (octal, hex, universal names) is kept as written,
// which no asset name needs.
std::string decodeEscapes(std::string_view body) {
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        // A backslash with nothing after it is kept as a plain character, which also keeps the
        // read below inside the text.
        if (body[i] != '\\' || i + 1 >= body.size()) {
            out += body[i];
            continue;
        }
        char c = body[++i];
        switch (c) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case '\\': case '"': case '\'': case '?': out += c; break;
            // Keeps the backslash along with the character, so the text shows that the escape was
            // not decoded.
            default: out += '\\'; out += c; break;
        }
    }
    return out;
}

// Makes a single pass over the source, with i_ as the position and line_ as the line number.
// Comments, preprocessor lines and character literals leave no token, so text inside them is not
// taken for a name. The view must outlive the lexer, since s_ does not own the source; the tokens
// hold their own strings.
class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        // A '#' opens a directive only as the first thing on a line. Blanks leave this flag alone;
        // anything else but a newline clears it.
        bool lineStart = true;
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == '\n') {
                ++line_;
                ++i_;
                lineStart = true;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i_;
                continue;
            }
            if (lineStart && c == '#') {
                skipDirective();
                continue;
            }
            lineStart = false;
            if (c == '/' && peek(1) == '/') {
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
            } else if (c == '/' && peek(1) == '*') {
                i_ += 2;
                while (i_ < s_.size() && !(s_[i_] == '*' && peek(1) == '/')) advance();
                // A comment that is not closed ends with the source, so the position is held to
                // its end.
                i_ = std::min(i_ + 2, s_.size());
            } else if (c == '"') {
                push(out, {Token::Str, quoted('"'), line_});
            } else if (c == '\'') {
                // The result is dropped, but the literal must be read as a whole: the quote inside
                // '"' would otherwise open a string.
                quoted('\'');
            } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && std::isdigit(static_cast<unsigned char>(peek(1))))) {
                number(out);
            } else if (identChar(c)) {
                identifierOrPrefixedLiteral(out);
            } else {
                punct(out);
            }
        }
        return out;
    }

private:
    char peek(size_t k) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }
    void advance() {
        if (s_[i_] == '\n') ++line_;
        ++i_;
    }

    // Adjacent string literals are one literal, as in the compiler.
    static void push(std::vector<Token>& out, Token t) {
        // The merged literal keeps the line of its first part. "bg_" "1.png" becomes one token,
        // bg_1.png, which is what makes the extension test work on split names.
        if (t.kind == Token::Str && !out.empty() && out.back().kind == Token::Str) {
            out.back().text += t.text;
            return;
        }
        out.push_back(std::move(t));
    }

    // Preprocessor lines (with their continuations): #include "x.h" is not an asset.
    void skipDirective() {
        // Stops before the newline that ends the directive, so run still counts that line and sets
        // lineStart again.
        while (i_ < s_.size() && s_[i_] != '\n') {
            if (s_[i_] == '\\' && peek(1) == '\n') {
                ++i_;
                ++line_;
            }
            ++i_;
        }
    }

    std::string quoted(char q) {
        // Stepping over two characters at a backslash keeps an escaped quote from ending the
        // literal. A literal that is not closed ends at the newline, so one stray quote does not
        // swallow the rest of the source.
        size_t start = ++i_;
        while (i_ < s_.size() && s_[i_] != q && s_[i_] != '\n') i_ += s_[i_] == '\\' ? 2 : 1;
        // The step of two may have gone one past the end.
        i_ = std::min(i_, s_.size());
        std::string body = decodeEscapes(s_.substr(start, i_ - start));
        if (i_ < s_.size() && s_[i_] == q) ++i_;
        return body;
    }

    std::string raw() {  // at the opening quote of R"delim( ... )delim"
        size_t open = s_.find('(', i_);
        if (open == std::string_view::npos) {
            i_ = s_.size();
            return {};
        }
        // The delimiter is part of the closing mark: R"x(a.png)x" is searched for )x" and yields
        // a.png. Escapes are not decoded, as raw strings have none.
        std::string close = ")" + std::string(s_.substr(i_ + 1, open - i_ - 1)) + "\"";
        size_t end = s_.find(close, open + 1);
        if (end == std::string_view::npos) end = s_.size();
        std::string body(s_.substr(open + 1, end - open - 1));
        while (i_ < std::min(end + close.size(), s_.size())) advance();
        return body;
    }

    // pp-numbers, so the digit separator in 1'000 is not a character literal.
    void number(std::vector<Token>& out) {
        size_t start = i_;
        while (i_ < s_.size()) {
            char c = s_[i_];
            // A sign belongs to the number only right after an exponent letter, so 1e+5 is one
            // token while 1+5 is three. That keeps the '+' of an exponent out of the chains.
            if ((c == '+' || c == '-') && i_ > start && std::strchr("eEpP", s_[i_ - 1])) {
                ++i_;
            } else if (identChar(c) || c == '.' || (c == '\'' && identChar(peek(1)))) {
                ++i_;
            } else {
                break;
            }
        }
        out.push_back({Token::Number, std::string(s_.substr(start, i_ - start)), line_});
    }

    void identifierOrPrefixedLiteral(std::vector<Token>& out) {
        size_t start = i_;
        while (i_ < s_.size() && identChar(s_[i_])) ++i_;
        std::string_view word = s_.substr(start, i_ - start);
        // A prefix counts only when the quote follows it directly; otherwise the word is a plain
        // identifier.
        const bool prefix = word == "L" || word == "u" || word == "U" || word == "u8";
        const bool rawPrefix = word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R";
        if (i_ < s_.size() && s_[i_] == '"' && (prefix || rawPrefix)) {
            // The line is taken before the literal is read, because raw moves line_ on when the
            // text spans several lines.
            int line = line_;
            push(out, {Token::Str, rawPrefix ? raw() : quoted('"'), line});
        } else if (i_ < s_.size() && s_[i_] == '\'' && prefix) {
            quoted('\'');
        } else {
            out.push_back({Token::Ident, std::string(word), line_});
        }
    }

    void punct(std::vector<Token>& out) {
        // Pairs are tried before single characters. Otherwise "++" or "+=" would give a '+' token
        // and look like part of a name chain, and "::" and "->" would not be seen as connectors.
        static constexpr std::string_view kTwo[] = {"::", "->", "++", "+=", "--", "-=", "==", "!=", "<=", ">=", "&&", "||", "<<", ">>"};
        for (std::string_view t : kTwo) {
            if (s_.substr(i_, 2) == t) {
                out.push_back({Token::Punct, std::string(t), line_});
                i_ += 2;
                return;
            }
        }
        out.push_back({Token::Punct, std::string(1, s_[i_]), line_});
        ++i_;
    }

    std::string_view s_;
    size_t i_ = 0;
    int line_ = 1;
};

// ---- names

bool isPunct(const Token& t, std::string_view p) { return t.kind == Token::Punct && t.text == p; }

bool isCloser(const Token& t) { return isPunct(t, ")") || isPunct(t, "]") || isPunct(t, "}"); }

// The index of the bracket that opens the group closed at `close`, or -1.
long openerOf(const std::vector<Token>& toks, long close) {
    const std::string& c = toks[size_t(close)].text;
    const std::string o = c == ")" ? "(" : c == "]" ? "[" : "{";
    // Counts brackets of one kind only. For the last bracket in f(a(b)) the depth goes 1, 2, 1, 0
    // on the way back, and the result is the bracket after f.
    int depth = 0;
    for (long k = close; k >= 0; --k) {
        if (isPunct(toks[size_t(k)], c)) ++depth;
        if (isPunct(toks[size_t(k)], o) && --depth == 0) return k;
    }
    return -1;
}

// The first token of the operand that ends at `end` (names, literals, calls, subscripts,
// member access), or end + 1 when there is none.
long operandStart(const std::vector<Token>& toks, long end) {
    // Need wants a name, a literal or a group. AfterGroup has passed brackets, which may be the
    // arguments of a call, so a name or another group may stand before them. AfterPrimary has
    // passed a name or literal, and only a connector carries on from there. For names[i].str() the
    // walk takes (), str, the dot, [i] and names, and stops at whatever comes before.
    enum { Need, AfterGroup, AfterPrimary } state = Need;
    long k = end, start = end + 1;
    while (k >= 0) {
        const Token& t = toks[size_t(k)];
        const bool connector = isPunct(t, "::") || isPunct(t, ".") || isPunct(t, "->");
        if (state != AfterPrimary && isCloser(t)) {
            long o = openerOf(toks, k);
            // Brackets that do not pair up end the walk, and start keeps the last good position.
            if (o < 0) break;
            start = o;
            k = o - 1;
            state = AfterGroup;
        } else if (state != AfterPrimary && t.kind != Token::Punct) {
            start = k--;
            state = AfterPrimary;
        } else if (state != Need && connector) {
            --k;
            state = Need;
        } else {
            break;
        }
    }
    return start;
}

// An operand that is only a literal, or a std::string made from one, is text; anything
// else is a hole.
Piece operandPiece(const std::vector<Token>& toks, long first, long last) {
    const Token* str = nullptr;
    bool digits = false;
    for (long k = first; k <= last; ++k) {
        const Token& t = toks[size_t(k)];
        if (t.kind == Token::Str) {
            // With two separate literals it is not clear which one gives the text, so the operand
            // is a hole.
            if (str) return {Piece::Any, {}};
            str = &t;
        } else if (t.kind == Token::Ident && t.text == "to_string") {
            digits = true;
        } else if (!(t.kind == Token::Ident && (t.text == "std" || t.text == "string")) && !isPunct(t, "::") &&
                   !isPunct(t, "(") && !isPunct(t, ")") && !isPunct(t, "{") && !isPunct(t, "}")) {
            // A token outside the known forms means the literal is perhaps an argument and not the
            // text: pick("a") is a hole, while std::string("a") is the text a.
            str = nullptr;
            break;
        }
    }
    if (str && !digits) return {Piece::Text, str->text};
    // to_string of an integer gives digits; of anything else we cannot tell.
    bool simpleToString = digits && last - first >= 3 && toks[size_t(last)].text == ")";
    // std::to_string(id) stops the loop at id, but digits is already set by then, so the operand
    // becomes a Digits hole. The length test asks for at least the four tokens of to_string(x).
    return {simpleToString ? Piece::Digits : Piece::Any, {}};
}

// A literal's text with its printf conversions as holes ("%%" is a percent sign).
void appendFormat(const std::string& text, std::vector<Piece>& pieces) {
    // Joins text onto a text piece before it, so "ui/" + "bg.png" ends as the single piece
    // ui/bg.png.
    auto addText = [&](const std::string& s) {
        if (s.empty()) return;
        if (!pieces.empty() && pieces.back().kind == Piece::Text) pieces.back().text += s;
        else pieces.push_back({Piece::Text, s});
    };
    std::string run;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            run += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            run += '%';
            ++i;
            continue;
        }
        // Skips flags, width, precision and length letters to reach the letter that names the
        // conversion.
        size_t j = i + 1;
        while (j < text.size() && std::strchr("-+ #0123456789.*hljztL", text[j])) ++j;
        if (j >= text.size()) {  // a lone '%' at the end is plain text
            run += text.substr(i);
            break;
        }
        addText(run);
        run.clear();
        // "bg_%02d.png" becomes bg_, a Digits hole and .png. The width is not kept, so the hole
        // accepts a number of any length; conversions other than d, i and u may be any text.
        pieces.push_back({std::strchr("diu", text[j]) ? Piece::Digits : Piece::Any, {}});
        i = j;
    }
    addText(run);
}

bool matchFrom(const std::vector<Piece>& ps, size_t pi, std::string_view name, size_t ni) {
    if (pi == ps.size()) return ni == name.size();
    const Piece& p = ps[pi];
    if (p.kind == Piece::Text) {
        // The text has to be there in full before ni moves past it, so ni does not go beyond the
        // end of the name and substr does not throw.
        return name.substr(ni, p.text.size()) == p.text && matchFrom(ps, pi + 1, name, ni + p.text.size());
    }
    for (size_t n = ni + 1; n <= name.size(); ++n) {
        // A longer try would contain the same character, so a Digits hole can give up at once.
        if (p.kind == Piece::Digits && !std::isdigit(static_cast<unsigned char>(name[n - 1]))) return false;
        if (matchFrom(ps, pi + 1, name, n)) return true;
    }
    return false;
}

}  // namespace

bool NameUse::isFamily() const {
    return std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.kind != Piece::Text; });
}

// Joins the fixed text around the holes. For name + ".png" only the extension is left, and such a
// pattern would fit nearly any picture.
bool NameUse::hasNoStem() const {
    std::string text;
    for (const Piece& p : pieces)
        if (p.kind == Piece::Text) text += p.text;
    return isExtensionOnly(text);
}

bool NameUse::matches(std::string_view name) const { return matchFrom(pieces, 0, name, 0); }

std::vector<NameUse> scanSource(std::string_view source, const std::string& file) {
    const std::vector<Token> toks = Lexer(source).run();
    std::vector<NameUse> uses;
    for (long i = 0; i < long(toks.size()); ++i) {
        const Token& t = toks[size_t(i)];
        // The search starts at the literal that carries the extension, so that literal is taken as
        // the last part of the name.
        if (t.kind != Token::Str || !hasAssetExtension(t.text)) continue;
        // Walk the '+' chain that ends in this literal back to its first operand.
        std::vector<std::pair<long, long>> operands;
        long k = i - 1;
        while (k >= 0 && isPunct(toks[size_t(k)], "+")) {
            long start = operandStart(toks, k - 1);
            // A '+' with no operand before it, such as a unary one, ends the chain; what was
            // gathered so far is still used.
            if (start > k - 1) break;
            operands.emplace_back(start, k - 1);
            k = start - 1;
        }
        std::vector<Piece> pieces;
        std::string written;
        for (auto it = operands.rbegin(); it != operands.rend(); ++it) {
            Piece p = operandPiece(toks, it->first, it->second);
            if (p.kind == Piece::Text) {
                // The format is applied to the pieces only. A printf conversion stays in the
                // written form as it stands in the source, while other holes are shown as a star;
                // exemptions have to be spelled the same way.
                appendFormat(p.text, pieces);
                written += p.text;
            } else {
                pieces.push_back(p);
                written += "*";
            }
        }
        appendFormat(t.text, pieces);
        written += t.text;
        // An extension by itself is usually an argument or a comparison, not a name. With operands
        // before it the use is kept, so check can report it when nothing fixed is left.
        if (operands.empty() && isExtensionOnly(t.text)) continue;
        uses.push_back({file, t.line, written, std::move(pieces)});
    }
    return uses;
}

std::vector<NameUse> scanTree(const std::string& root, const std::vector<std::string>& folders,
                              std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    std::vector<NameUse> uses;
    for (const std::string& folder : folders) {
        const fs::path dir = fs::path(root) / folder;
        std::error_code ec;
        // A folder that is not there is passed over without an error.
        if (!fs::is_directory(dir, ec)) continue;
        std::vector<fs::path> files;
        // Both the constructor and increment report through ec, so a folder that cannot be read
        // ends the walk; the files found until then are still scanned.
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            if (it->is_regular_file() && (ext == ".cpp" || ext == ".cc" || ext == ".h" || ext == ".hpp")) {
                files.push_back(it->path());
            }
        }
        if (ec) errors.push_back(dir.string() + ": " + ec.message());
        // Directory order is not defined, and sorting gives the same order of messages on each
        // run.
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // The test is on in, which fails when the file does not open. Testing text would be
            // wrong for an empty file, since copying no characters sets its fail bit.
            if (!in) {
                errors.push_back(f.string() + ": cannot be read");
                continue;
            }
            // The path is relative to root and uses forward slashes, the form that
            // Exemption::covers compares with its file.
            std::vector<NameUse> found = scanSource(text.str(), fs::relative(f, root).generic_string());
            uses.insert(uses.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        }
    }
    return uses;
}

bool Exemption::covers(const NameUse& use) const {
    // An exemption without a file applies to all files; otherwise the path must be equal in full.
    if (!file.empty() && file != use.file) return false;
    std::vector<Piece> glob;
    for (size_t from = 0;;) {
        size_t star = written.find('*', from);
        // When no star is left, star is npos and the rest of the pattern becomes the last piece.
        // It may be empty after a final star, and then it just asks for the end of the text.
        if (star > from) glob.push_back({Piece::Text, written.substr(from, star - from)});
        if (star == std::string::npos) break;
        glob.push_back({Piece::Any, {}});
        from = star + 1;
    }
    // The comparison is with the written form, where a hole is itself a star. Since each star of
    // the pattern takes at least one character, "**.png" covers a name of two holes but not
    // "*.png", and "%s" in a pattern is plain text.
    return matchFrom(glob, 0, use.written, 0);
}

const std::vector<Exemption>& gameExemptions() {
    static const std::vector<Exemption> kExemptions = {
        // The animation voices: the character's number and the animation's name in lower
        // case. The game plays such a file only when it exists, and the pack ships none; the
        // second form is the same name made with the two printf steps.
        {"Common_*.mp3", "", "optional animation voice, played only when the file exists"},
        {"%s.mp3", "", "optional animation voice, played only when the file exists"},
        // Written by the share button into the writable data folder, never read from the pack.
        {"Image_Save.png", "", "written to the data folder, not an asset"},
        // The headless runner's screenshots, named after the scene, written where it is told.
        {"**.png", "platform/headless/runner.cpp", "screenshots the runner writes"},
    };
    return kExemptions;
}

std::vector<std::string> check(const std::vector<NameUse>& uses, const manifest::Manifest& m,
                               const std::vector<Exemption>& exemptions) {
    // The three file names of an entry count alike, so a source may name an atlas or a page as
    // well as the entry itself.
    std::set<std::string> names;
    for (const manifest::Entry& e : m.entries) {
        names.insert(e.name);
        if (!e.atlas.empty()) names.insert(e.atlas);
        if (!e.page.empty()) names.insert(e.page);
    }
    std::vector<std::string> problems;
    for (const NameUse& u : uses) {
        // Exemptions are asked first, so they also cover uses that could not be checked otherwise.
        if (std::any_of(exemptions.begin(), exemptions.end(), [&](const Exemption& x) { return x.covers(u); })) continue;
        const std::string where = u.file + ":" + std::to_string(u.line) + ": ";
        if (!u.isFamily()) {
            // Without holes there is nothing to match, and the name must stand in the manifest
            // exactly as written.
            if (!names.count(u.written)) problems.push_back(where + "\"" + u.written + "\" is not in the manifest");
        } else if (u.hasNoStem()) {
            problems.push_back(where + "\"" + u.written +
                               "\" is built from no fixed name and cannot be checked; name it in full or exempt it");
        } else if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return u.matches(n); })) {
            // One fitting entry is enough: "bg_*.png" passes once bg_1.png is listed, so this does
            // not prove that each number the game may ask for is there.
            problems.push_back(where + "family \"" + u.written + "\" matches no manifest entry");
        }
    }
    return problems;
}

}  // namespace assetnames
