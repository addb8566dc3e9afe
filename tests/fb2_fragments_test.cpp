#include "documents/fb2_fragments.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <random>

#include "documents/document_fault.h"
#include "documents/parse_ahead.h"
#include "documents/xml_document.h"

namespace {

// Binds the l prefix as well as the default namespace. Runs may use l:href, so a run parses alone
// only if this tag is put around it again.
const std::string kRoot =
    "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
    "xmlns:l=\"http://www.w3.org/1999/xlink\">";

// A book of one body holding content.
std::string book(const std::string& content) {
  // The content goes in unescaped, which lets the refusal cases pass broken markup through here.
  return kRoot + "<body>" + content + "</body></FictionBook>";
}

// An owning copy of one body's start tag and runs, so that whole results can be compared with
// literals by ==.
struct Cut {
  std::string start;
  std::vector<std::string> runs;
  bool operator==(const Cut&) const = default;
};

std::vector<Cut> cutsOf(const Fb2Fragments& fragments) {
  std::vector<Cut> cuts;
  for (const Fb2Fragments::Body& body : fragments.bodies)
    cuts.push_back({std::string(body.start), {body.runs.begin(), body.runs.end()}});
  return cuts;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Cut.
// Without it a failed comparison would not show the runs readably.
void PrintTo(const Cut& cut, std::ostream* out) {
  *out << cut.start << " {";
  for (const std::string& run : cut.runs) *out << " [" << run << "]";
  *out << " }";
}

// Returns the document again from the skeleton, each body's runs put back after its start tag;
// expects the views to stand where they came from in document.
std::string reassembled(std::string_view document, const Fb2Fragments& fragments) {
  const std::string& skeleton = fragments.skeleton;
  std::string whole;
  // from is an offset in the skeleton, up to which it has been copied; removed counts the run
  // bytes of the bodies handled so far.
  size_t from = 0, removed = 0;
  for (const Fb2Fragments::Body& body : fragments.bodies) {
    // A self-closed body has no end tag and no content. Its tag stays in the skeleton and is
    // copied with the next stretch.
    if (body.end.empty()) continue;
    // Turns an offset in the document into one in the skeleton, which lacks the earlier runs. In
    // <r><body>ab</body><body>c</body></r> the second body's content starts at 24; the 2 bytes of
    // "ab" are gone, so it is 22 in the skeleton. This needs bodies in document order, and
    // document must be the very buffer that was cut, not a copy.
    const size_t contentAt = body.start.data() + body.start.size() - document.data() - removed;
    whole += skeleton.substr(from, contentAt - from);
    EXPECT_TRUE(whole.ends_with(body.start)) << body.start;
    for (std::string_view run : body.runs) {
      EXPECT_FALSE(run.empty());
      whole += run;
      removed += run.size();
    }
    from = contentAt;
    EXPECT_TRUE(skeleton.substr(from).starts_with(body.end)) << body.end;
  }
  return whole + skeleton.substr(from);
}

// Looks at direct children of the root only. The document must have a root element, and the
// pointers are valid only as long as doc is.
std::vector<const xmlNode*> bodiesOf(const xmlDoc* doc) {
  std::vector<const xmlNode*> bodies;
  for (const xmlNode* child = xmlDocGetRootElement(doc)->children; child; child = child->next)
    if (isElement(child, "body")) bodies.push_back(child);
  return bodies;
}

// Expects the skeleton and every run to parse alone, the runs of a body giving together the
// text the body has in the whole document.
void expectPiecesParse(std::string_view document, const Fb2Fragments& fragments) {
  // A parse fault becomes an ordinary test failure here, so the caller can go on to its next case.
  try {
    const XmlDocument whole = parseXml(document);
    const std::vector<const xmlNode*> bodies = bodiesOf(whole.get());
    ASSERT_EQ(bodies.size(), fragments.bodies.size());
    // Only the count is used, because the parsed skeleton is freed at the end of this statement.
    EXPECT_EQ(bodiesOf(parseXml(fragments.skeleton).get()).size(), bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) {
      std::string text;
      for (std::string_view run : fragments.bodies[i].runs) {
        // The piece must be kept in a variable while its nodes are read. The fragment carries the
        // document's declaration too: without it, the windows-1251 bytes of one case would be read
        // as UTF-8.
        const XmlDocument piece = parseXml(fb2Fragment(fragments, fragments.bodies[i], run));
        const std::vector<const xmlNode*> alone = bodiesOf(piece.get());
        ASSERT_EQ(alone.size(), 1u);
        text += textWithin(alone[0]);
      }
      EXPECT_EQ(text, textWithin(bodies[i]));
    }
  } catch (const DocumentFault& fault) {
    ADD_FAILURE() << fault.what();
  }
}

struct CutCase {
  const char* what;
  std::string document;
  // The cuts expected for a run size of 1, in document order.
  std::vector<Cut> bodies;
};

TEST(Fb2Fragments, CutsBeforeEachChildOfABody) {
  const CutCase cases[] = {
      {"sections",
       kRoot + "<description><title-info/></description><body><section><p>a</p></section>"
               "<section><p>b</p></section></body></FictionBook>",
       {{"<body>", {"<section><p>a</p></section>", "<section><p>b</p></section>"}}}},
      {"text between children goes with the run it stands in",
       book("\n <title><p>T</p></title>\n loose text\n <section><p>a</p></section>\n"),
       {{"<body>",
         {"\n <title><p>T</p></title>\n loose text\n ", "<section><p>a</p></section>\n"}}}},
      {"tags inside comments, CDATA and instructions",
       book("<section><!-- </body> <section> --><p><![CDATA[</section></body><p>]]></p>"
            "<?note </body>?></section><!-- <section> --><section/>"),
       {{"<body>",
         {"<section><!-- </body> <section> --><p><![CDATA[</section></body><p>]]></p>"
          "<?note </body>?></section><!-- <section> -->",
          "<section/>"}}}},
      {"'>' inside attribute values",
       kRoot + "<body name='a>b'><section id=\"x>'y'\"><p>1</p></section>"
               "<image l:href='#i>\"'/><section id = \"z\" ><p>2</p></section ></body>"
               "</FictionBook>",
       {{"<body name='a>b'>",
         {"<section id=\"x>'y'\"><p>1</p></section>", "<image l:href='#i>\"'/>",
          "<section id = \"z\" ><p>2</p></section >"}}}},
      {"empty elements",
       kRoot + "<body/><body name=\"notes\"><empty-line/><section/></body></FictionBook>",
       {{"<body/>", {}}, {"<body name=\"notes\">", {"<empty-line/>", "<section/>"}}}},
      {"prefixed names",
       "<fb:FictionBook xmlns:fb=\"http://www.gribuser.ru/xml/fictionbook/2.0\"><fb:body>"
       "<fb:section><fb:p>a</fb:p></fb:section><fb:section/></fb:body></fb:FictionBook>",
       {{"<fb:body>", {"<fb:section><fb:p>a</fb:p></fb:section>", "<fb:section/>"}}}},
      {"main and notes bodies, a binary after them",
       kRoot + "<body><section><p>main</p></section></body><body name=\"notes\">"
               "<section id=\"n1\"><p>note</p></section></body>"
               "<binary id=\"i\" content-type=\"image/png\">AAAA</binary></FictionBook>",
       {{"<body>", {"<section><p>main</p></section>"}},
        {"<body name=\"notes\">", {"<section id=\"n1\"><p>note</p></section>"}}}},
      {"nested sections stay in their child",
       book("<section><section><p>1</p></section><section><p>2</p></section></section>"),
       {{"<body>", {"<section><section><p>1</p></section><section><p>2</p></section></section>"}}}},
      {"a body of text alone", book("just &amp; text"), {{"<body>", {"just &amp; text"}}}},
      {"an empty body", book(""), {{"<body>", {}}}},
      {"names that only end or start like body",
       kRoot + "<nobody><body-x/></nobody><x:bodyguard xmlns:x=\"u\"/><body><section/></body>"
               "</FictionBook>",
       {{"<body>", {"<section/>"}}}},
      {"a mark, a declaration and comments around the root",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<?pi x?>\n" +
           book("<section/>") + "\n<!-- after -->\n",
       {{"<body>", {"<section/>"}}}},
      {"windows-1251 declared",
       "<?xml version='1.0' encoding = 'windows-1251'?>" + book("<p>\xCF\xF0\xE8</p>"),
       {{"<body>", {"<p>\xCF\xF0\xE8</p>"}}}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    // With a size of 1 a run is full after any child, so a cut falls before every further child
    // element. Text and comments do not start a run: spaces before the first child stay with it,
    // and what follows a child stays in that child's run.
    const std::optional<Fb2Fragments> fragments = findFb2Fragments(c.document, 1);
    ASSERT_TRUE(fragments);
    EXPECT_EQ(cutsOf(*fragments), c.bodies);
    EXPECT_EQ(reassembled(c.document, *fragments), c.document);
    expectPiecesParse(c.document, *fragments);
  }
}

TEST(Fb2Fragments, KeepsTheDocumentAroundTheBodiesInTheSkeleton) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  const std::string document =
      declaration + "\n" + kRoot + "<description><title-info><book-title>B</book-title>" +
      "</title-info></description>\n<body>\n<section><p>1</p></section>\n</body>\n" +
      "<body name=\"notes\"><section><p>2</p></section></body><body/>\n" +
      "<binary id=\"i\">AAAA</binary>\n</FictionBook>\n";
  const std::optional<Fb2Fragments> fragments = findFb2Fragments(document, kPieceBytes);
  ASSERT_TRUE(fragments);
  EXPECT_EQ(fragments->declaration, declaration);
  EXPECT_EQ(fragments->rootStart, kRoot);
  EXPECT_EQ(fragments->rootEnd, "</FictionBook>");
  // Everything between a body's tags is gone, the line breaks around its section included, while
  // those between the bodies remain.
  EXPECT_EQ(fragments->skeleton,
            declaration + "\n" + kRoot + "<description><title-info><book-title>B</book-title>" +
                "</title-info></description>\n<body></body>\n" +
                "<body name=\"notes\"></body><body/>\n<binary id=\"i\">AAAA</binary>\n" +
                "</FictionBook>\n");
  ASSERT_EQ(fragments->bodies.size(), 3u);
  EXPECT_EQ(fragments->bodies[0].end, "</body>");
  EXPECT_EQ(fragments->bodies[1].end, "</body>");
  EXPECT_EQ(fragments->bodies[2].end, "");
  // A fragment joins the declaration, root start, body tags and run directly. The description, the
  // binary and the line break after the declaration are left out.
  EXPECT_EQ(fb2Fragment(*fragments, fragments->bodies[1], fragments->bodies[1].runs.at(0)),
            declaration + kRoot + "<body name=\"notes\"><section><p>2</p></section></body>" +
                "</FictionBook>");
}

TEST(Fb2Fragments, GroupsWholeChildrenIntoRunsOfAboutTheSizeAsked) {
  // Ten children of 100 bytes each.
  std::vector<std::string> sections;
  std::string content;
  for (int i = 0; i < 10; ++i) {
    // 12 bytes of opening tags, 74 letters and 14 bytes of closing tags make 100. Each child has
    // its own letter, so a lost or swapped one shows.
    sections.push_back("<section><p>" + std::string(74, 'a' + i) + "</p></section>");
    ASSERT_EQ(sections.back().size(), 100u);
    content += sections.back();
  }
  const std::string document = book(content);
  // A run ends before the next child once it holds at least runBytes, so it may exceed that size
  // but never splits a child. For 250, two children give 200, which is too little, and the third
  // makes 300; ten children thus fall into 3, 3, 3 and 1. For 100 one child is just enough, for
  // 101 it takes two.
  const struct {
    size_t runBytes;
    // The counts must not add up to more than the ten children, or building the expected runs
    // reads past sections.
    std::vector<size_t> perRun;
  } cases[] = {
      {1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {100, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {101, {2, 2, 2, 2, 2}},
      {250, {3, 3, 3, 1}},
      {1000, {10}},
      {kPieceBytes, {10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.runBytes);
    const std::optional<Fb2Fragments> fragments = findFb2Fragments(document, c.runBytes);
    ASSERT_TRUE(fragments);
    ASSERT_EQ(fragments->bodies.size(), 1u);
    std::vector<std::string> expected;
    size_t next = 0;
    for (size_t count : c.perRun) {
      expected.emplace_back();
      for (size_t i = 0; i < count; ++i) expected.back() += sections[next++];
    }
    EXPECT_EQ(std::vector<std::string>(fragments->bodies[0].runs.begin(),
                                       fragments->bodies[0].runs.end()),
              expected);
  }
}

// An empty result does not mean that the XML is broken. Some of these documents are well formed
// but cannot be cut: one with a DOCTYPE, one with a body inside a section, or one with no body at
// all. The rest are malformed, or have an encoding or byte order mark that is not accepted.
TEST(Fb2Fragments, LeavesWholeWhatItCannotCutSafely) {
  std::string nested, closed;
  // The tags balance, so depth alone is the reason to refuse this book.
  for (int i = 0; i < 300; ++i) {
    nested += "<section>";
    closed += "</section>";
  }
  const struct {
    const char* what;
    // A std::string because some cases contain NUL bytes; those literals need an explicit length,
    // or they would end at the first NUL.
    std::string document;
  } cases[] = {
      {"a DOCTYPE",
       "<?xml version=\"1.0\"?><!DOCTYPE FictionBook [<!ENTITY e \"<p>x</p>\">]>" + book("&e;")},
      {"a UTF-16 LE mark", "\xFF\xFE" + book("")},
      {"a UTF-16 BE mark", "\xFE\xFF" + book("")},
      {"a UTF-32 mark", std::string("\0\0\xFE\xFF", 4) + book("")},
      {"a NUL byte", book(std::string("<p>a\0b</p>", 10))},
      {"UTF-16 declared", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + book("")},
      {"UTF-32 declared", "<?xml version=\"1.0\" encoding=\"utf-32le\"?>" + book("")},
      {"UCS-4 declared", "<?xml version=\"1.0\" encoding=\"UCS-4\"?>" + book("")},
      {"ISO-2022-JP declared", "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?>" + book("")},
      {"Shift_JIS declared", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + book("")},
      {"windows-1251 after a UTF-8 mark",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + book("")},
      {"an encoding unquoted", "<?xml version=\"1.0\" encoding=UTF-8?>" + book("")},
      {"an unterminated declaration", "<?xml version=\"1.0\"" + book("")},
      {"a declaration not at the start", "\n<?xml version=\"1.0\"?>" + book("")},
      {"an unclosed child", kRoot + "<body><section></body></FictionBook>"},
      {"mismatched tags", book("<section><p>a</section></p>")},
      {"an unclosed root", kRoot + "<body/>"},
      {"a stray end tag", book("") + "</FictionBook>"},
      {"a bare '<'", book("<p>a < b</p>")},
      {"'<' before a digit", book("<1/>")},
      {"an unknown declaration", book("<!ELEMENT x ANY>")},
      {"an end tag with no name", book("</>")},
      {"an unterminated comment", book("<!-- x")},
      {"an unterminated CDATA section", book("<p><![CDATA[x</p>")},
      {"an unterminated instruction", book("<?pi x")},
      {"an instruction with no target", book("<? x ?>")},
      {"an unterminated attribute value", book("<section id=\"x>")},
      {"the end inside a start tag", kRoot + "<body><section"},
      {"the end inside an end tag", kRoot + "<body></body"},
      {"an attribute without value", book("<section hidden>")},
      {"an attribute value unquoted", book("<section id=x/>")},
      {"attributes not apart", book("<section a=\"1\"b=\"2\"/>")},
      {"no bytes", ""},
      {"only spaces", " \r\n\t"},
      {"only a comment", "<!-- c -->"},
      {"only a declaration", "<?xml version=\"1.0\"?>"},
      {"text before the root", "x" + book("")},
      {"text after the root", book("") + "x"},
      {"CDATA outside the root", "<![CDATA[x]]>" + book("")},
      {"no body", kRoot + "<description/></FictionBook>"},
      {"an empty root", "<FictionBook/>"},
      {"a body as the root", "<body><section/></body>"},
      {"two roots", book("<section/>") + book("<section/>")},
      {"a body in a section", book("<section><body/></section>")},
      {"a body in the description",
       kRoot + "<description><body/></description><body/></FictionBook>"},
      {"nesting too deep", book(nested + closed)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(findFb2Fragments(c.document, 1));
  }
}

// A random FictionBook: bodies of sections with titles, text, entities, attributes holding
// '>' and quotes, comments, CDATA and instructions that hold tags, empty elements.
class BookGenerator {
 public:
  explicit BookGenerator(unsigned seed) : random_(seed) {}

  std::string document() {
    std::string out = pick(2) ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" : "";
    out += pick(2) ? "<!-- before -->\n" : "";
    out += kRoot + "<description><title-info><book-title>Книга</book-title></title-info>" +
           "</description>\n";
    // Makes one to three bodies, each self-closed with a chance of one in six. The count is drawn
    // once, in the loop's initializer.
    for (int i = 0, bodies = 1 + pick(3); i < bodies; ++i) {
      const std::string start = i == 0 ? "<body>" : "<body name=\"notes\">";
      if (pick(6) == 0) {
        out += i == 0 ? "<body/>" : "<body name=\"notes\"/>";
        continue;
      }
      out += start + blocks(0) + "</body>\n";
    }
    out += "<binary id=\"i\" content-type=\"image/png\">QUFBQQ==</binary>\n</FictionBook>\n";
    return out;
  }

 private:
  // Gives 0 to n - 1, so n must be at least 1. Each call advances the generator: adding or moving
  // a draw changes the book that a seed stands for.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  std::string blocks(int depth) {
    std::string out;
    // The count may be 0, which leaves an empty body or a section with only its title.
    for (int i = 0, count = pick(depth == 0 ? 30 : 5); i < count; ++i) {
      // Values 7 and 8 make a nested section. From depth 3 on only 0 to 6 are drawn, which ends
      // the recursion with sections at most three deep.
      switch (pick(depth < 3 ? 9 : 7)) {
        case 0:
          out += "\n  ";
          break;
        case 1:
          out += "<!-- </body> <section> -->";
          break;
        case 2:
          out += "<?note </section>?>";
          break;
        case 3:
          out += "<empty-line/>";
          break;
        case 4:
          out += "<image l:href='#i>\"'/>";
          break;
        case 5:
          out += "<p id=\"p>" + std::to_string(i) + "'\">" + text() + "</p>";
          break;
        case 6:
          out += "<p><![CDATA[</body><section>]]>" + text() + "</p>";
          break;
        default:
          out += "<section><title><p>" + text() + "</p></title>" + blocks(depth + 1) + "</section>";
      }
    }
    return out;
  }

  std::string text() {
    static const char* const words[] = {"слово", "&amp;", "&lt;section&gt;", "word", " > "};
    std::string out;
    // The 5 must match the number of words, and at least one word is written.
    for (int i = 0, count = 1 + pick(8); i < count; ++i) out += std::string(words[pick(5)]) + " ";
    return out;
  }

  std::mt19937 random_;
};

TEST(Fb2Fragments, PiecesPutTogetherGiveTheDocumentBack) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const std::string document = BookGenerator(seed).document();
    for (size_t runBytes : {size_t{1}, size_t{200}, kPieceBytes}) {
      // The document is printed along with the seed, since uniform_int_distribution may give other
      // values with another standard library.
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", runs of " << runBytes << "\n"
                                      << document);
      const std::optional<Fb2Fragments> fragments = findFb2Fragments(document, runBytes);
      ASSERT_TRUE(fragments);
      EXPECT_EQ(reassembled(document, *fragments), document);
      // Every run after the first must open with a child element, not with the spaces, comments or
      // instructions that also occur between children. The first run is skipped because it takes
      // whatever follows the body's start tag.
      for (const Fb2Fragments::Body& body : fragments->bodies)
        for (size_t i = 1; i < body.runs.size(); ++i)
          EXPECT_TRUE(body.runs[i].starts_with("<section") || body.runs[i].starts_with("<p") ||
                      body.runs[i].starts_with("<empty-line") || body.runs[i].starts_with("<image"))
              << body.runs[i];
      expectPiecesParse(document, *fragments);
    }
  }
}

}  // namespace
