import java.io.IOException;
import java.io.InputStream;
import javax.microedition.rms.InvalidRecordIDException;
import javax.microedition.rms.RecordStore;
import javax.microedition.rms.RecordStoreException;
import javax.microedition.rms.RecordStoreFullException;

/**
 * The book text as packed in the jar: chunk files "/0", "/1", ... whose
 * lengths are listed in "/size". Only two chunks are kept in memory, which is
 * enough for a character or a line that straddles a chunk boundary.
 */
final class Book {
    static final int UTF8 = 0;
    static final int CP1251 = 1;
    static final int KOI8R = 2;
    static final int CP866 = 3;

    static final int CHUNK = 15360;
    /** What open() found. */
    static final int NONE = 0, OK = 1, DAMAGED = 2;
    // The encoding guess looks at the start of a few chunks spread over the book.
    private static final int SAMPLES = 5;
    private static final int SAMPLE = 4096;

    /** Text shown instead of a book (template, empty book); null for a real book. */
    String note;
    int total;
    /** First byte of the text: 3 when a UTF-8 byte order mark is skipped. */
    int base;
    int enc;
    /** The character found by the last decode(). */
    int ch;
    /** A hash of the first chunk, part of the book's identity. */
    int hash;

    // Every chunk but the last holds CHUNK bytes, so no table per chunk is needed.
    private int chunks;
    private int last;
    // Two-slot cache; slot A is always the most recently used one.
    private byte[] bufA, bufB;
    private int startA, endA, startB, endB;

    /** Reads "/size" and guesses the encoding. */
    int open() {
        InputStream in = getClass().getResourceAsStream("/size");
        if (in == null) {
            return NONE;
        }
        byte[] buf = new byte[512];
        int n = 0;
        int value = 0;
        boolean digits = false;
        boolean bad = false;
        try {
            int got;
            do {
                got = fill(in, buf, buf.length);
                for (int i = 0; i <= got; i++) {
                    int c = i < got ? buf[i] & 0xFF : -1;
                    if (c >= '0' && c <= '9') {
                        // Stops growing once too big, so it never wraps negative.
                        if (value <= CHUNK) {
                            value = value * 10 + (c - '0');
                        }
                        digits = true;
                    } else if (digits && (c >= 0 || got < buf.length)) {
                        bad |= n > 0 && last != CHUNK;
                        last = value;
                        n++;
                        value = 0;
                        digits = false;
                    }
                }
            } while (got == buf.length);
            in.close();
        } catch (IOException e) {
            // keep the chunks listed so far
        }
        chunks = n;
        if (n == 0) {
            last = 0;
        }
        long t = (long) Math.max(0, n - 1) * CHUNK + last;
        if (bad || last > CHUNK || t > Integer.MAX_VALUE) {
            return DAMAGED;
        }
        total = (int) t;
        setEncoding(total > 0 ? guess() : UTF8);
        return OK;
    }

    /** The headings' first bytes, as places (see add); looked for once, or listed by "/contents". */
    int[] heads = new int[64];
    /** Where each heading's title starts in "/contents", in the same way; null for headings found in the text. */
    int[] titles;

    /** Adds heading p after the last one; no number of them is too many. */
    void head(int p) {
        heads = Places.append(heads, p);
    }

    /**
     * Takes the headings a converted document's "/contents" lists (a decimal
     * offset starting each line, a space, the title), each place after the one
     * before, and where their titles start; false when the book has no such list.
     */
    boolean contents() {
        InputStream in = getClass().getResourceAsStream("/contents");
        if (in == null) {
            return false;
        }
        int[] t = { 0 };
        try {
            int v = 0;
            boolean digits = true;
            for (int c, at = 1; (c = in.read()) >= 0; at++) {
                if (c == '\n') {
                    digits = true;
                    v = 0;
                } else if (digits && c >= '0' && c <= '9') {
                    // too long a number is past the text, and never wraps
                    v = v < 214748364 ? v * 10 + c - '0' : total;
                } else if (digits) {
                    digits = false;
                    if (v >= base && v < total && (heads[0] == 0 || v > heads[heads[0]])) {
                        head(v);
                        t = Places.append(t, at);
                    }
                }
            }
            in.close();
        } catch (IOException e) {
            // the places read so far
        }
        titles = t;
        return true;
    }

    /** The title of heading i (from 0) as "/contents" has it, decoded as the text is. */
    String title(int i) {
        byte[] b = new byte[200];
        int n = 0;
        InputStream in = getClass().getResourceAsStream("/contents");
        try {
            for (long k = titles[i + 1]; k > 0 && in.read() >= 0; k--) {
                // read, not skipped: skip may go short on a phone
            }
            for (int c; n < b.length && (c = in.read()) >= 0 && c != '\r' && c != '\n'; ) {
                b[n++] = (byte) c;
            }
            in.close();
        } catch (Exception e) {
            // what was read
        }
        // the title stands in for chunk slot A meanwhile, before any place of the text
        byte[] a = bufA;
        int s = startA;
        int e = endA;
        bufA = b;
        startA = Integer.MIN_VALUE;
        endA = startA + n;
        char[] out = new char[n];
        int k = 0;
        for (int p = startA; p < endA; k++) {
            p = decode(p);
            out[k] = (char) (ch < ' ' ? ' ' : ch);
        }
        bufA = a;
        startA = s;
        endA = e;
        return new String(out, 0, k).trim();
    }

    /** Shows a fixed message through the same layout as a book. */
    void showNote(String text) {
        note = text;
        total = text.length();
        base = 0;
        enc = CP1251;
    }

    void setEncoding(int e) {
        enc = e;
        base = 0;
        if (e == UTF8 && total >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF) {
            base = 3;
        }
        // The text starts at a character: paging back stops at base, and
        // a base inside a sequence would leave no line before it to find.
        base = align(base);
    }

    /**
     * UTF-8 unless invalid sequences are more than rare; else the single-byte
     * table by letter case: Russian text is mostly lower case, which KOI8-R
     * puts at 0xC0-0xDF and Windows-1251 at 0xE0-0xFF; a single letter is
     * taken as Windows-1251. CP866 (DOS) puts most small letters at 0xA0-0xAF,
     * where the others have little but punctuation. Also hashes chunk 0.
     */
    private int guess() {
        int good = 0;
        int bad = 0;
        int high = 0;
        int lower = 0;
        int dos = 0;
        byte[] s = null;
        int k = Math.min(chunks, SAMPLES);
        for (int j = 0; j < k; j++) {
            int i = k == 1 ? 0 : (int) ((long) (chunks - 1) * j / (k - 1));
            int n;
            if (j == 0) {
                byteAt(0);
                s = bufA;
                // the chunk's own length: the buffer may be longer
                int len = endA - startA;
                for (int p = 0; p < len; p++) {
                    hash = hash * 31 + s[p];
                }
                n = Math.min(len, SAMPLE);
            } else {
                if (j == 1) {
                    s = new byte[SAMPLE];
                }
                n = load(i, s, SAMPLE);
            }
            // A sample may open inside a sequence.
            int p = 0;
            while (j > 0 && p < n && (s[p] & 0xC0) == 0x80) {
                p++;
            }
            while (p < n) {
                int c = s[p] & 0xFF;
                if (c >= 0xC0) {
                    lower += c >= 0xE0 ? -1 : 1;
                }
                if (c >= 0x80) {
                    high++;
                }
                if (c >= 0xA0 && c < 0xB0) {
                    dos++;
                }
                int len = sequence(s, p, n);
                if (len == 0) {
                    break;
                }
                if (len < 0) {
                    bad++;
                    len = 1;
                } else if (len > 1) {
                    good++;
                }
                p += len;
            }
        }
        // A text too short for a whole sequence is read by its letters.
        if (high == 0 || good > 0 && bad * 16 <= good) {
            return UTF8;
        }
        return dos * 4 > high ? CP866 : lower > 1 ? KOI8R : CP1251;
    }

    /** Length of the UTF-8 sequence at p: -1 when invalid, 0 when cut by n. */
    private static int sequence(byte[] b, int p, int n) {
        int c = b[p] & 0xFF;
        int len;
        if (c < 0x80) {
            return 1;
        } else if (c >= 0xC2 && c < 0xE0) {
            len = 2;
        } else if (c >= 0xE0 && c < 0xF0) {
            len = 3;
        } else if (c >= 0xF0 && c < 0xF5) {
            len = 4;
        } else {
            return -1;
        }
        for (int k = 1; k < len; k++) {
            if (p + k >= n) {
                return 0;
            }
            if ((b[p + k] & 0xC0) != 0x80) {
                return -1;
            }
        }
        return len;
    }

    /** The byte at p, or -1 past the end. */
    int byteAt(int p) {
        if (note != null) {
            return p >= 0 && p < total ? note.charAt(p) : -1;
        }
        if (p >= startA && p < endA) {
            return bufA[p - startA] & 0xFF;
        }
        if (p < startB || p >= endB) {
            if (p < 0 || p >= total) {
                return -1;
            }
            int i = p / CHUNK;
            int len = i == chunks - 1 ? last : CHUNK;
            // One buffer per slot for the whole book: a new one per chunk
            // would fragment a small heap that is never compacted.
            if (bufB == null || bufB.length < len) {
                bufB = null;
                bufB = new byte[chunks > 1 ? CHUNK : len];
            }
            // A short or missing chunk reads as zeros, never as the chunk before.
            for (int k = load(i, bufB, len); k < len; k++) {
                bufB[k] = 0;
            }
            startB = i * CHUNK;
            endB = startB + len;
        }
        byte[] b = bufA;
        bufA = bufB;
        bufB = b;
        int s = startA;
        startA = startB;
        startB = s;
        s = endA;
        endA = endB;
        endB = s;
        return bufA[p - startA] & 0xFF;
    }

    /** Reads up to len bytes of chunk i into b; a damaged chunk shows as a gap, not a crash. */
    private int load(int i, byte[] b, int len) {
        // concat, not +: Book has no other use for a StringBuffer, whose constants a jar would carry
        InputStream in = getClass().getResourceAsStream("/".concat(String.valueOf(i)));
        int n = 0;
        if (in != null) {
            try {
                n = fill(in, b, len);
                in.close();
            } catch (IOException e) {
                // what was read stays
            }
        }
        return n;
    }

    /** Reads until len bytes or the end; some phones hand out a resource in short pieces. */
    private static int fill(InputStream in, byte[] b, int len) throws IOException {
        int n = 0;
        int idle = 0;
        while (n < len && idle < 16) {
            int r = in.read(b, n, len - n);
            if (r < 0) {
                break;
            }
            idle = r == 0 ? idle + 1 : 0;
            n += r;
        }
        return n;
    }

    /** Decodes the character at p into ch and returns where the next one starts. */
    int decode(int p) {
        int b = byteAt(p);
        if (b < 0x80 || note != null) {
            ch = b;
            return p + 1;
        }
        if (enc != UTF8) {
            ch = Codes.single(enc, b);
            return p + 1;
        }
        int n;
        int c;
        if (b >= 0xC2 && b < 0xE0) {
            n = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b < 0xF0) {
            n = 2;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b < 0xF5) {
            n = 3;
            c = b & 0x07;
        } else {
            ch = '?';
            return p + 1;
        }
        int q = p + 1;
        for (; n > 0; n--, q++) {
            int x = byteAt(q);
            if ((x & 0xC0) != 0x80) {
                ch = '?';
                return q;
            }
            c = (c << 6) | (x & 0x3F);
        }
        // Phone fonts have nothing beyond the 16-bit range.
        ch = c > 0xFFFF ? '?' : c;
        return q;
    }

    /** Moves p forward off the middle of a UTF-8 sequence. */
    int align(int p) {
        if (p < base) {
            return base;
        }
        if (enc == UTF8 && note == null) {
            for (int k = 0; k < 3 && p < total && (byteAt(p) & 0xC0) == 0x80; k++) {
                p++;
            }
        }
        return Math.min(p, total);
    }

    // Paragraphs: whether a line break reads as a space.

    /** Lines from 0 to LONG characters are told apart; longer ones count as LONG. */
    private static final int LONG = 255;
    /** The width assumed when the samples show none. */
    private static final int GUESS = 72;

    /** Where the line measured last starts. */
    private int start;
    boolean on;
    /** The usual length of a full line in characters; 0 when the book is not hard-wrapped. */
    int width;


    /**
     * Does the break at p (a CR or an LF) read as a space, or as nothing
     * after a hyphen (see hyphen)? A break stays after and before a heading,
     * and between short lines of like length (verse).
     */
    boolean joins(int p) {
        if (!on) {
            return false;
        }
        int q = p + 1;
        if (byteAt(p) == '\n') {
            if (byteAt(p - 1) == '\r') {
                p--;
            }
        } else if (byteAt(q) == '\n') {
            q++;
        }
        int c = byteAt(q);
        // A blank or indented line, or the end, starts anew.
        if (c < 0 || c == '\n' || c == '\r' || c == ' ' || c == '\t') {
            return false;
        }
        int s = p;
        while (s > base && ((c = byteAt(s - 1)) == ' ' || c == '\t')) {
            s--;
        }
        if (s <= base || c == '\n' || c == '\r') {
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
        for (; m <= w && (c = byteAt(e)) >= 0 && c != '\n' && c != '\r'; e++) {
            if (enc != UTF8 || (c & 0xC0) != 0x80) {
                m++;
            }
        }
        decode(q);
        boolean capital = letter(ch) && !small(ch);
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
        decode(q);
        c = ch;
        return c != '\u2014' && c != '\u2013' && c != '-' && !endsSentence(s);
    }

    /**
     * Is the break at p (its first byte) a word cut by a hyphen: a letter and
     * a hyphen before it, a small letter after it? Then the two halves are
     * read as one word.
     */
    boolean hyphen(int p) {
        int x = byteAt(p);
        if (!on || x != '\n' && x != '\r' || byteAt(p - 1) != '-' || p - 1 <= base) {
            return false;
        }
        charBefore(p - 1);
        if (!letter(ch)) {
            return false;
        }
        int q = p + 1;
        if (byteAt(p) == '\r' && byteAt(q) == '\n') {
            q++;
        }
        decode(q);
        return small(ch);
    }

    /**
     * A line of its own: no small letter ("ГЛАВА ПЕРВАЯ", "III", "* * *"), or
     * a capitalised word or two and a number ("Глава 3"), or before a capital
     * without a stop ("Глава первая").
     */
    private boolean heading(int from, int to, boolean capital) {
        int small = 0;
        int words = 1;
        int first = -1;
        int last = 0;
        for (int p = from; p < to; ) {
            p = decode(p);
            int c = ch;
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
        int c = ch;
        if ((c == '\u00BB' || c == '"' || c == ')' || c == '\u201D' || c == '\'') && r > base) {
            charBefore(r);
            c = ch;
        }
        return c == '.' || c == '!' || c == '?' || c == '\u2026' || c == ':';
    }

    /** Start of the character before s; the character is left in ch. */
    private int charBefore(int s) {
        int r = s - 1;
        if (enc == UTF8) {
            for (int k = 0; k < 3 && r > base && (byteAt(r) & 0xC0) == 0x80; k++) {
                r--;
            }
        }
        decode(r);
        return r;
    }

    /** Characters from the line start up to s, counted no further than max; where they start is left in start. */
    private int length(int s, int max) {
        int n = 0;
        boolean utf8 = enc == UTF8;
        int r = s - 1;
        for (; r >= base && n < max; r--) {
            int x = byteAt(r);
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
        int lim = Math.min(total, CHUNK);
        int lines = 0;
        int p = base;
        while (p < lim) {
            while (p < lim && isBreak(byteAt(p))) {
                p++;
            }
            int e = p;
            while (e < lim && !isBreak(byteAt(e))) {
                e++;
            }
            if (e >= lim && lim < total) {
                // cut by the end of the sample
                break;
            }
            int s = e;
            while (s > p && byteAt(s - 1) == ' ') {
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

    // The saved state of the newest few books, one record each, in one record store.

    private static final String STORE = "place";
    private static final int KEEP = 16;
    /** Bytes of the head: "FBR", the format, total, chunk hash, name hash. */
    static final int HEAD = 16;

    private final byte[] head = new byte[HEAD];
    /** This book's record, or 0 while it has none. */
    private int record;
    /** A save has found the store full. */
    private boolean full;

    /** Names the book's record: its size, the hash of chunk 0 and its title. */
    void keep(String name) {
        head[0] = 'F';
        head[1] = 'B';
        head[2] = 'R';
        head[3] = 2;
        Places.putInt(head, 4, total);
        Places.putInt(head, 8, hash);
        Places.putInt(head, 12, name.hashCode());
    }

    /** A record of n bytes after the head, the head filled in. */
    byte[] blank(int n) {
        byte[] r = new byte[HEAD + n];
        System.arraycopy(head, 0, r, 0, HEAD);
        return r;
    }

    /**
     * This book's record, or null. It is copied to the newest id, so the oldest books go first; it
     * is written in place from then on.
     * Record ids are walked, newest first: some clients' enumerations never move on.
     */
    byte[] loadRecord() {
        byte[] found = null;
        RecordStore rs = null;
        try {
            rs = RecordStore.openRecordStore(STORE, false);
            int left = rs.getNumRecords();
            for (int i = rs.getNextRecordID() - 1; found == null && left > 0 && i > 0; i--) {
                byte[] r = get(rs, i);
                if (r != null) {
                    left--;
                    if (ours(r)) {
                        found = r;
                        record = i;
                    }
                }
            }
            // moved to the newest id unless it is the newest already: another book was read since
            if (found != null && left < rs.getNumRecords() - 1) {
                try {
                    int at = record;
                    record = rs.addRecord(found, 0, found.length);
                    rs.deleteRecord(at);
                } catch (RecordStoreFullException e) {
                    // no room to move it: it stays where it is
                }
            }
        } catch (Exception e) {
            // no store yet, or a broken one: start afresh
        }
        close(rs);
        return found;
    }

    /** Record i, or null when there is none (deleted, or empty). */
    private static byte[] get(RecordStore rs, int i) throws RecordStoreException {
        try {
            return rs.getRecord(i);
        } catch (InvalidRecordIDException e) {
            return null;
        }
    }

    private boolean ours(byte[] r) {
        if (r.length < HEAD) {
            return false;
        }
        for (int i = 0; i < HEAD; i++) {
            if (r[i] != head[i]) {
                return false;
            }
        }
        return true;
    }

    /** Saves the first n bytes of r as this book's record; true the first time the store is found full, to be said once. */
    boolean saveRecord(byte[] r, int n) {
        RecordStore rs = null;
        boolean was = full;
        try {
            rs = RecordStore.openRecordStore(STORE, true);
            try {
                if (record > 0) {
                    rs.setRecord(record, r, 0, n);
                    r = null;
                }
            } catch (InvalidRecordIDException e) {
                // deleted meanwhile: add it anew
            }
            if (r != null) {
                trim(rs, KEEP - 1);
                record = rs.addRecord(r, 0, n);
            }
        } catch (RecordStoreFullException e) {
            full = true;
        } catch (Exception e) {
            // a broken store only costs the saved place
        }
        close(rs);
        return full && !was;
    }

    /** Deletes the oldest records, walking ids up from 1, until no more than keep are left. */
    private static void trim(RecordStore rs, int keep) throws RecordStoreException {
        int n = rs.getNextRecordID();
        for (int i = 1; i < n && rs.getNumRecords() > keep; i++) {
            try {
                rs.deleteRecord(i);
            } catch (InvalidRecordIDException e) {
                // deleted long ago
            }
        }
    }

    /** The keypad set by hand, in a store of its own: kept per phone where every book shares the stores. */
    private static final String PAD = "keypad";

    static int pad() {
        RecordStore rs = null;
        int p = 0;
        try {
            rs = RecordStore.openRecordStore(PAD, false);
            p = rs.getRecord(1)[0];
        } catch (Exception e) {
            // none set
        }
        close(rs);
        return p & 3;
    }

    static void pad(int p) {
        RecordStore rs = null;
        byte[] r = { (byte) p };
        try {
            rs = RecordStore.openRecordStore(PAD, true);
            if (rs.getNumRecords() > 0) {
                rs.setRecord(1, r, 0, 1);
            } else {
                rs.addRecord(r, 0, 1);
            }
        } catch (Exception e) {
            // kept for this reading only
        }
        close(rs);
    }

    private static void close(RecordStore rs) {
        if (rs != null) {
            try {
                rs.closeRecordStore();
            } catch (Exception e) {
                // nothing to save anyway
            }
        }
    }

    /**
     * Writes the headings at off: each its distance from the one before (the
     * first from the byte before base), 7 bits a byte, low bits first, the high
     * bit saying more follow; a 0 byte after the last. Returns where it ends.
     */
    int pack(byte[] r, int off) {
        int p = base - 1;
        for (int i = 1; i <= heads[0]; i++) {
            int v = heads[i] - p;
            p = heads[i];
            for (; v > 127; v >>>= 7) {
                r[off++] = (byte) (v | 128);
            }
            r[off++] = (byte) v;
        }
        r[off] = 0;
        return off + 1;
    }

    /** Reads the headings pack wrote at off; anything out of range or order leaves none. */
    boolean unpack(byte[] r, int off) {
        heads[0] = 0;
        for (int p = base - 1, v = 1; v != 0; ) {
            v = 0;
            for (int shift = 0, x = 128; x > 127; shift += 7) {
                if (off >= r.length || shift > 28) {
                    heads[0] = 0;
                    return false;
                }
                x = r[off++] & 255;
                v |= (x & 127) << shift;
            }
            if (v != 0) {
                p += v;
                if (v < 0 || p < 0 || p >= total) {
                    heads[0] = 0;
                    return false;
                }
                head(p);
            }
        }
        return true;
    }


}
