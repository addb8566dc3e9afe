/**
 * Places in the text (bookmarks, headings) in reading order, and the bytes of
 * the book's record: m[0] says how many, m[1] on are the places; at most
 * m.length - 1. Static helpers of Book and View: ProGuard folds a class of
 * them into another, so it costs the jar no class of its own.
 */
final class Places {
    private Places() {}

    static int getInt(byte[] b, int i) {
        return (b[i] << 24) | ((b[i + 1] & 0xFF) << 16) | ((b[i + 2] & 0xFF) << 8) | (b[i + 3] & 0xFF);
    }

    static void putInt(byte[] b, int i, int v) {
        b[i] = (byte) (v >> 24);
        b[i + 1] = (byte) (v >> 16);
        b[i + 2] = (byte) (v >> 8);
        b[i + 3] = (byte) v;
    }

    /** Marks place p; false when m is full. A place marked already stays marked once. */
    static boolean add(int[] m, int p) {
        int n = m[0];
        int i = 1;
        while (i <= n && m[i] < p) {
            i++;
        }
        if (i <= n && m[i] == p) {
            return true;
        }
        if (n == m.length - 1) {
            return false;
        }
        System.arraycopy(m, i, m, i + 1, n + 1 - i);
        m[i] = p;
        m[0] = n + 1;
        return true;
    }

    /** m with p added after its last place, in a longer copy when m is full. */
    static int[] append(int[] m, int p) {
        int n = m[0];
        if (n == m.length - 1) {
            int[] l = new int[n * 2 + 2];
            System.arraycopy(m, 0, l, 0, n + 1);
            m = l;
        }
        m[0] = n + 1;
        m[n + 1] = p;
        return m;
    }

    /** Drops the i-th place of m, counted from 1. */
    static void remove(int[] m, int i) {
        int n = --m[0];
        System.arraycopy(m, i + 1, m, i, n + 1 - i);
    }

    /** Bytes the places of m take in a record. */
    static int size(int[] m) {
        return 1 + 4 * m[0];
    }

    static void write(int[] m, byte[] r, int off) {
        r[off] = (byte) m[0];
        for (int i = 1; i <= m[0]; i++) {
            putInt(r, off + 4 * i - 3, m[i]);
        }
    }

    /** Reads places at off, each within lo..hi and in order; anything else leaves none at all. */
    static boolean read(int[] m, byte[] r, int off, int lo, int hi) {
        m[0] = 0;
        int n = off < r.length ? r[off] & 0xFF : -1;
        // a later reader may append settings of its own
        if (n < 0 || n >= m.length || r.length < off + 1 + 4 * n) {
            return false;
        }
        int last = lo - 1;
        for (int i = 1; i <= n; i++) {
            int p = getInt(r, off + 4 * i - 3);
            if (p <= last || p > hi) {
                return false;
            }
            m[i] = p;
            last = p;
        }
        m[0] = n;
        return true;
    }
}
