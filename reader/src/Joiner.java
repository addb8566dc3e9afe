/**
 * Reads hard-wrapped text as paragraphs: a line break inside a paragraph
 * reads as a space. Whether a break is joined depends only on the bytes
 * around it, so a page laid out forward and one found by paging back break
 * the same way.
 */
final class Joiner {
    /** Lines from 0 to LONG characters are told apart; longer ones count as LONG. */
    private static final int LONG = 255;
    /** The width assumed when the samples show none. */
    private static final int GUESS = 72;

    private final Book book;
    /** Where the line measured last starts. */
    private int start;
    boolean on;
    /** The usual length of a full line in characters; 0 when the book is not hard-wrapped. */
    int width;

    Joiner(Book book) {
        this.book = book;
    }

    /**
     * Does the break at p (a CR or an LF) read as a space, or as nothing
     * after a hyphen (see hyphen)? A break stays after and before a heading,
     * and between short lines of like length (verse).
     */
    boolean joins(int p) {
        if (!on) {
            return false;
        }
        Book b = book;
        int q = p + 1;
        if (b.byteAt(p) == '\n') {
            if (b.byteAt(p - 1) == '\r') {
                p--;
            }
        } else if (b.byteAt(q) == '\n') {
            q++;
        }
        int c = b.byteAt(q);
        // A blank or indented line, or the end, starts anew.
        if (c < 0 || c == '\n' || c == '\r' || c == ' ' || c == '\t') {
            return false;
        }
        int s = p;
        while (s > b.base && ((c = b.byteAt(s - 1)) == ' ' || c == '\t')) {
            s--;
        }
        if (s <= b.base || c == '\n' || c == '\r') {
            return false;
        }
        if (s == p && hyphen(p)) {
            return true;
        }
        int w = width > 0 ? width : GUESS;
        int n = length(s, w + w / 4 + 1);
        int from = start;
        if (n > w + w / 4) {
            // far longer than a wrapped line: a paragraph of its own
            return false;
        }
        // The next line, no further than a full one.
        int m = 0;
        int e = q;
        for (; m <= w && (c = b.byteAt(e)) >= 0 && c != '\n' && c != '\r'; e++) {
            if (b.enc != Book.UTF8 || (c & 0xC0) != 0x80) {
                m++;
            }
        }
        b.decode(q);
        boolean capital = letter(b.ch) && !small(b.ch);
        if (n <= w / 2 && heading(from, s, capital) || m <= w / 2 && heading(q, e, false)) {
            return false;
        }
        if (n > w - w / 4) {
            return true;
        }
        // Well short: verse when the next line is short too and of like length;
        // else a new paragraph when a sentence ends or a dialogue line starts.
        if (m <= w - w / 4 && 2 * m >= n && 2 * n >= m) {
            return false;
        }
        b.decode(q);
        c = b.ch;
        return c != '\u2014' && c != '\u2013' && c != '-' && !endsSentence(s);
    }

    /**
     * Is the break at p (its first byte) a word cut by a hyphen: a letter and
     * a hyphen before it, a small letter after it? Then the two halves are
     * read as one word.
     */
    boolean hyphen(int p) {
        Book b = book;
        int x = b.byteAt(p);
        if (!on || x != '\n' && x != '\r' || b.byteAt(p - 1) != '-' || p - 1 <= b.base) {
            return false;
        }
        charBefore(p - 1);
        if (!letter(b.ch)) {
            return false;
        }
        int q = p + 1;
        if (b.byteAt(p) == '\r' && b.byteAt(q) == '\n') {
            q++;
        }
        b.decode(q);
        return small(b.ch);
    }

    /**
     * A line of its own: no small letter ("ГЛАВА ПЕРВАЯ", "III", "* * *"), or
     * a capitalised word or two and a number ("Глава 3"), or before a capital
     * without a stop ("Глава первая").
     */
    private boolean heading(int from, int to, boolean capital) {
        Book b = book;
        int small = 0;
        int words = 1;
        int first = -1;
        int last = 0;
        for (int p = from; p < to; ) {
            p = b.decode(p);
            int c = b.ch;
            if (first < 0) {
                first = c;
            }
            if (c == ' ') {
                words++;
            } else {
                last = c;
            }
            if (small(c)) {
                small++;
            }
        }
        return small == 0 || words <= 2 && letter(first) && !small(first)
            && (last >= '0' && last <= '9' || last == 'I' || last == 'V' || last == 'X' || capital && letter(last));
    }

    static boolean small(int c) {
        return c >= 'a' && c <= 'z' || c >= 0x430 && c <= 0x45F;
    }

    static boolean letter(int c) {
        return small(c) || c >= 'A' && c <= 'Z' || c >= 0x400 && c <= 0x42F;
    }

    private boolean endsSentence(int s) {
        int r = charBefore(s);
        int c = book.ch;
        if ((c == '\u00BB' || c == '"' || c == ')' || c == '\u201D' || c == '\'') && r > book.base) {
            charBefore(r);
            c = book.ch;
        }
        return c == '.' || c == '!' || c == '?' || c == '\u2026' || c == ':';
    }

    /** Start of the character before s; the character is left in book.ch. */
    private int charBefore(int s) {
        int r = s - 1;
        if (book.enc == Book.UTF8) {
            for (int k = 0; k < 3 && r > book.base && (book.byteAt(r) & 0xC0) == 0x80; k++) {
                r--;
            }
        }
        book.decode(r);
        return r;
    }

    /** Characters from the line start up to s, counted no further than max; where they start is left in start. */
    private int length(int s, int max) {
        int n = 0;
        boolean utf8 = book.enc == Book.UTF8;
        int r = s - 1;
        for (; r >= book.base && n < max; r--) {
            int x = book.byteAt(r);
            if (x == '\n' || x == '\r') {
                break;
            }
            if (!utf8 || (x & 0xC0) != 0x80) {
                n++;
            }
        }
        start = r + 1;
        return n;
    }

    /**
     * Finds the usual line length from the first chunk, which opening the
     * book has read already: 0 unless it looks hard-wrapped.
     */
    void measure() {
        int[] seen = new int[LONG + 1];
        int[] ends = new int[LONG + 1];
        Book b = book;
        int lim = b.total < Book.CHUNK ? b.total : Book.CHUNK;
        int lines = 0;
        int p = b.base;
        while (p < lim) {
            while (p < lim && isBreak(b.byteAt(p))) {
                p++;
            }
            int e = p;
            while (e < lim && !isBreak(b.byteAt(e))) {
                e++;
            }
            if (e >= lim && lim < b.total) {
                // cut by the end of the sample
                break;
            }
            int s = e;
            while (s > p && b.byteAt(s - 1) == ' ') {
                s--;
            }
            if (s > p) {
                int n = length(s, LONG);
                seen[n]++;
                if (endsSentence(s)) {
                    ends[n]++;
                }
                lines++;
            }
            p = e;
        }
        width = wrapWidth(seen, ends, lines);
    }

    /**
     * The width a sample is wrapped at, or 0: no more than one line in ten
     * is longer, many lines are nearly that long, and most of those break
     * inside a sentence. Poems and soft-wrapped text fail one of these.
     */
    private static int wrapWidth(int[] seen, int[] ends, int lines) {
        int w = 0;
        int over = lines;
        while (w < LONG && over * 10 > lines) {
            over -= seen[++w];
        }
        int full = 0;
        int stops = 0;
        for (int n = w - w / 4 + 1; n <= w; n++) {
            full += seen[n];
            stops += ends[n];
        }
        return lines >= 20 && w >= 45 && w < LONG && full * 5 >= lines * 2 && stops * 2 < full ? w : 0;
    }

    private static boolean isBreak(int c) {
        return c == '\n' || c == '\r';
    }
}
