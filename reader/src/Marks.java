/** Places in the text (bookmarks, headings), kept in reading order, and their part of the saved record. */
final class Marks {
    final int[] at;
    int count;

    /** At most max places, 255 at most: the count takes one byte. */
    Marks(int max) {
        at = new int[max];
    }

    /** Marks place p; false when the list is full. A place marked already stays marked once. */
    boolean add(int p) {
        int i = 0;
        while (i < count && at[i] < p) {
            i++;
        }
        if (i < count && at[i] == p) {
            return true;
        }
        if (count == at.length) {
            return false;
        }
        System.arraycopy(at, i, at, i + 1, count - i);
        at[i] = p;
        count++;
        return true;
    }

    void remove(int i) {
        count--;
        System.arraycopy(at, i + 1, at, i, count - i);
    }

    /** Bytes the marks take in a record. */
    int size() {
        return 1 + 4 * count;
    }

    void write(byte[] r, int off) {
        r[off] = (byte) count;
        for (int i = 0; i < count; i++) {
            Book.putInt(r, off + 1 + 4 * i, at[i]);
        }
    }

    /** Reads the marks at off, each within lo..hi and in order; anything else leaves no mark at all. */
    boolean read(byte[] r, int off, int lo, int hi) {
        count = 0;
        int n = off < r.length ? r[off] & 0xFF : -1;
        // a later reader may append settings of its own
        if (n < 0 || n > at.length || r.length < off + 1 + 4 * n) {
            return false;
        }
        int last = lo - 1;
        for (int i = 0; i < n; i++) {
            int p = Book.getInt(r, off + 1 + 4 * i);
            if (p <= last || p > hi) {
                return false;
            }
            at[i] = p;
            last = p;
        }
        count = n;
        return true;
    }
}
