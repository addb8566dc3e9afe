import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.zip.CRC32;
import java.util.zip.Inflater;

/**
 * Packs the reader's jar: every entry deflated as tight as Tight can make it,
 * its sizes in the local header (no data descriptor after it), and one fixed
 * time, so the bytes never vary. The reader's budget is tight: zlib's best
 * level leaves some 1 300 bytes more than Tight, the jar tool 180 more again.
 *
 * Usage: java Zip.java OUT.jar DIR ENTRY...
 */
public class Zip {
    public static void main(String[] args) throws Exception {
        File dir = new File(args[1]);
        ByteArrayOutputStream central = new ByteArrayOutputStream();
        DataOutputStream cd = new DataOutputStream(central);
        int entries = args.length - 2;
        try (DataOutputStream out = new DataOutputStream(new FileOutputStream(args[0]))) {
            int offset = 0;
            for (int i = 2; i < args.length; i++) {
                byte[] data = Files.readAllBytes(new File(dir, args[i]).toPath());
                byte[] packed = Tight.deflate(data);
                if (!Arrays.equals(data, inflate(packed, data.length))) {
                    throw new IOException(args[i] + ": the deflated bytes do not inflate back");
                }
                CRC32 crc = new CRC32();
                crc.update(data);
                byte[] name = args[i].getBytes(StandardCharsets.UTF_8);
                // version 2.0, no flags, deflated, 2001-01-01 00:00 as a DOS time
                int[] head = { 20, 0, 8, 0, (21 << 9) | (1 << 5) | 1 };
                out.writeInt(0x504B0304);
                header(out, head, (int) crc.getValue(), packed.length, data.length, name.length);
                out.write(name);
                out.write(packed);
                cd.writeInt(0x504B0102);
                cd.writeShort(Short.reverseBytes((short) 20));
                header(cd, head, (int) crc.getValue(), packed.length, data.length, name.length);
                // no comment, disk 0, no attributes, where the local header is
                cd.writeLong(0);
                cd.writeShort(0);
                cd.writeInt(Integer.reverseBytes(offset));
                cd.write(name);
                offset += 30 + name.length + packed.length;
            }
            out.write(central.toByteArray());
            out.writeInt(0x504B0506);
            out.writeInt(0);
            out.writeShort(Short.reverseBytes((short) entries));
            out.writeShort(Short.reverseBytes((short) entries));
            out.writeInt(Integer.reverseBytes(central.size()));
            out.writeInt(Integer.reverseBytes(offset));
            out.writeShort(0);
        }
    }

    /** The fields a local and a central header share, little-endian, no extra field. */
    private static void header(DataOutputStream out, int[] head, int crc, int packed, int size, int name)
            throws IOException {
        out.writeShort(Short.reverseBytes((short) head[0]));
        out.writeShort(Short.reverseBytes((short) head[1]));
        out.writeShort(Short.reverseBytes((short) head[2]));
        out.writeShort(Short.reverseBytes((short) head[3]));
        out.writeShort(Short.reverseBytes((short) head[4]));
        out.writeInt(Integer.reverseBytes(crc));
        out.writeInt(Integer.reverseBytes(packed));
        out.writeInt(Integer.reverseBytes(size));
        out.writeShort(Short.reverseBytes((short) name));
        out.writeShort(0);
    }

    private static byte[] inflate(byte[] packed, int size) throws Exception {
        Inflater in = new Inflater(true);
        in.setInput(Arrays.copyOf(packed, packed.length + 1));
        byte[] out = new byte[size + 1];
        int n = in.inflate(out);
        boolean done = in.finished();
        in.end();
        return done ? Arrays.copyOf(out, n) : null;
    }
}

/**
 * Deflate that spends time to save bytes, after the way of Google's Zopfli:
 * the cheapest parse into literals and matches under a cost model taken from
 * the parse before, again and again; blocks split where two sets of codes
 * cost less than one; each set of code lengths written in its shortest form.
 */
final class Tight {
    private static final int WINDOW = 32768, MIN = 3, MAX = 258;
    private static final int ITERATIONS = 100;
    /** How many earlier places with the same three bytes are tried for a match. */
    private static final int CHAIN = 8192;
    private static final int[] LBASE = { 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59,
        67, 83, 99, 115, 131, 163, 195, 227, 258 };
    private static final int[] LEXTRA = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4,
        5, 5, 5, 5, 0 };
    private static final int[] DBASE = { 1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513,
        769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577 };
    private static final int[] DEXTRA = { 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10,
        11, 11, 12, 12, 13, 13 };
    /** The order the code length code's lengths are written in. */
    private static final int[] ORDER = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };
    private static final int[] LSYM = new int[MAX + 1];
    private static final int[] DSYM = new int[WINDOW + 1];

    static {
        for (int s = 0; s < LBASE.length; s++) {
            for (int l = LBASE[s]; l <= (s + 1 < LBASE.length ? LBASE[s + 1] - 1 : MAX); l++) LSYM[l] = s;
        }
        // 258 has a code of its own, not 227 plus 31
        LSYM[MAX] = 28;
        for (int s = 0; s < DBASE.length; s++) {
            for (int d = DBASE[s]; d <= (s + 1 < DBASE.length ? DBASE[s + 1] - 1 : WINDOW); d++) DSYM[d] = s;
        }
    }

    private Tight() {}

    /** A parse: each symbol a literal (dist 0) or a match, and where it starts in the data. */
    static final class Parse {
        final List<int[]> items = new ArrayList<>();

        void add(int litlen, int dist, int at) { items.add(new int[] { litlen, dist, at }); }

        int size() { return items.size(); }
    }

    static byte[] deflate(byte[] data) {
        Matches m = new Matches(data);
        // blocks where the greedy parse splits, then the cheapest parse of each;
        // then split again by that parse, and keep what costs less
        List<Integer> bounds = split(greedy(data, m, 0, data.length), data.length);
        Parse[] best = optimal(data, m, bounds);
        Parse whole = new Parse();
        for (Parse p : best) whole.items.addAll(p.items);
        List<Integer> again = split(whole, data.length);
        if (!again.equals(bounds)) {
            Parse[] other = optimal(data, m, again);
            if (cost(other) < cost(best)) best = other;
        }
        Bits out = new Bits();
        for (int i = 0; i < best.length; i++) block(out, best[i], i == best.length - 1);
        return out.bytes();
    }

    private static long cost(Parse[] blocks) {
        long n = 0;
        for (Parse p : blocks) n += blockBits(p, 0, p.size());
        return n;
    }

    /** The cheapest parse of each block between bounds. */
    private static Parse[] optimal(byte[] data, Matches m, List<Integer> bounds) {
        Parse[] out = new Parse[bounds.size() - 1];
        for (int i = 0; i + 1 < bounds.size(); i++) out[i] = optimal(data, m, bounds.get(i), bounds.get(i + 1));
        return out;
    }

    // ---- matches

    /** For each place, the nearest match of every length that starts there (dist[i][len]), or null. */
    static final class Matches {
        final char[][] dist;

        Matches(byte[] d) {
            int n = d.length;
            dist = new char[n][];
            int[] head = new int[1 << 16];
            Arrays.fill(head, -1);
            int[] prev = new int[n];
            char[] found = new char[MAX + 1];
            for (int i = 0; i + MIN <= n; i++) {
                int h = ((d[i] & 255) << 16 | (d[i + 1] & 255) << 8 | (d[i + 2] & 255)) * 0x9E3779B1 >>> 16;
                int limit = Math.min(MAX, n - i);
                int best = 0;
                int tries = 0;
                for (int j = head[h]; j >= 0 && i - j <= WINDOW && tries < CHAIN && best < limit; j = prev[j], tries++) {
                    int l = 0;
                    while (l < limit && d[j + l] == d[i + l]) l++;
                    // the nearest first: a longer match further back only adds lengths
                    for (int k = best + 1; k <= l; k++) found[k] = (char) (i - j);
                    if (l > best) best = l;
                }
                prev[i] = head[h];
                head[h] = i;
                if (best >= MIN) dist[i] = Arrays.copyOf(found, best + 1);
            }
        }

        /** The longest match at i that ends by end, or 0. */
        int longest(int i, int end) {
            int l = dist[i] == null ? 0 : Math.min(dist[i].length - 1, end - i);
            return l >= MIN ? l : 0;
        }
    }

    /** The longest match at every place: the first parse, and the one blocks are first split by. */
    private static Parse greedy(byte[] data, Matches m, int start, int end) {
        Parse p = new Parse();
        for (int i = start; i < end; ) {
            int l = m.longest(i, end);
            if (l > 0) {
                p.add(l, m.dist[i][l], i);
                i += l;
            } else {
                p.add(data[i] & 255, 0, i);
                i++;
            }
        }
        return p;
    }

    // ---- the cheapest parse

    /**
     * Symbol counts, and the bits per symbol they price; a symbol never seen costs as one seen once.
     * StrictMath: the same bits on every JVM, so the jar's bytes never vary.
     */
    static final class Model {
        final double[] ll = new double[288], d = new double[30];
        final double[] llBits = new double[288], dBits = new double[30];

        Model(Parse p) {
            long[] a = new long[288], b = new long[30];
            counts(p, 0, p.size(), a, b);
            for (int i = 0; i < a.length; i++) ll[i] = a[i];
            for (int i = 0; i < b.length; i++) d[i] = b[i];
        }

        Model(Model m) {
            System.arraycopy(m.ll, 0, ll, 0, ll.length);
            System.arraycopy(m.d, 0, d, 0, d.length);
        }

        Model price() {
            entropy(ll, llBits);
            entropy(d, dBits);
            return this;
        }

        private static void entropy(double[] count, double[] bits) {
            double sum = 0;
            for (double c : count) sum += c;
            double log2sum = StrictMath.log(sum == 0 ? count.length : sum) / StrictMath.log(2);
            for (int i = 0; i < count.length; i++) {
                bits[i] = count[i] == 0 ? log2sum : Math.max(0, log2sum - StrictMath.log(count[i]) / StrictMath.log(2));
            }
        }

        double literal(int b) { return llBits[b]; }

        double match(int len, int dist) {
            int ls = LSYM[len], ds = DSYM[dist];
            return llBits[257 + ls] + LEXTRA[ls] + dBits[ds] + DEXTRA[ds];
        }
    }

    /** The cheapest parse of data[start, end) as the model prices it; matches may reach back before start. */
    private static Parse cheapest(byte[] data, Matches m, int start, int end, Model model) {
        int n = end - start;
        double[] cost = new double[n + 1];
        int[] len = new int[n + 1];
        Arrays.fill(cost, Double.MAX_VALUE);
        cost[0] = 0;
        for (int i = 0; i < n; i++) {
            int p = start + i;
            double c = cost[i] + model.literal(data[p] & 255);
            if (c < cost[i + 1]) {
                cost[i + 1] = c;
                len[i + 1] = 1;
            }
            int longest = m.longest(p, end);
            for (int l = MIN; l <= longest; l++) {
                double cm = cost[i] + model.match(l, m.dist[p][l]);
                if (cm < cost[i + l]) {
                    cost[i + l] = cm;
                    len[i + l] = l;
                }
            }
        }
        int[] steps = new int[n];
        int k = 0;
        for (int i = n; i > 0; i -= len[i]) steps[k++] = len[i];
        Parse out = new Parse();
        for (int i = start; k > 0; ) {
            int l = steps[--k];
            if (l == 1) out.add(data[i] & 255, 0, i);
            else out.add(l, m.dist[i][l], i);
            i += l;
        }
        return out;
    }

    /**
     * The cheapest parse found in ITERATIONS rounds, each priced by the counts
     * of the one before; where the cost stops moving, the best round's counts
     * shaken, and from then on half the counts before added in.
     */
    private static Parse optimal(byte[] data, Matches m, int start, int end) {
        Parse best = greedy(data, m, start, end);
        long bestBits = blockBits(best, 0, best.size());
        Model model = new Model(best).price();
        Model bestModel = model;
        java.util.Random random = new java.util.Random(1);
        long last = -1;
        boolean shaken = false;
        for (int it = 0; it < ITERATIONS; it++) {
            Parse p = cheapest(data, m, start, end, model);
            long bits = blockBits(p, 0, p.size());
            if (bits < bestBits) {
                best = p;
                bestBits = bits;
                bestModel = model;
            }
            Model next = new Model(p);
            if (shaken) {
                for (int i = 0; i < next.ll.length; i++) next.ll[i] += model.ll[i] / 2;
                for (int i = 0; i < next.d.length; i++) next.d[i] += model.d[i] / 2;
            }
            if (it > 5 && bits == last) {
                next = new Model(bestModel);
                shake(next.ll, random);
                shake(next.d, random);
                next.ll[256] = 1;
                shaken = true;
            }
            model = next.price();
            last = bits;
        }
        return best;
    }

    private static void shake(double[] count, java.util.Random r) {
        for (int i = 0; i < count.length; i++) if (r.nextInt(3) == 0) count[i] = count[r.nextInt(count.length)];
    }

    // ---- blocks

    /** Byte bounds of the blocks p is best cut into, the data's start and end included. */
    private static List<Integer> split(Parse p, int n) {
        List<Integer> cuts = new ArrayList<>();
        splitRange(p, 0, p.size(), cuts, 15);
        cuts.sort(null);
        List<Integer> bounds = new ArrayList<>();
        bounds.add(0);
        for (int c : cuts) bounds.add(p.items.get(c)[2]);
        bounds.add(n);
        return bounds;
    }

    /** Cuts symbols a..b where two blocks cost less than one, and each part again. */
    private static void splitRange(Parse p, int a, int b, List<Integer> cuts, int depth) {
        if (depth == 0 || b - a < 20) return;
        long whole = blockBits(p, a, b);
        int best = -1;
        long bestBits = whole;
        int step = Math.max(1, (b - a) / 64);
        for (int k = a + step; k < b; k += step) {
            long c = blockBits(p, a, k) + blockBits(p, k, b);
            if (c < bestBits) {
                bestBits = c;
                best = k;
            }
        }
        if (best < 0) return;
        // finer around the best of the coarse tries
        int lo = Math.max(a + 1, best - step), hi = Math.min(b - 1, best + step);
        for (int k = lo; k <= hi; k++) {
            long c = blockBits(p, a, k) + blockBits(p, k, b);
            if (c < bestBits) {
                bestBits = c;
                best = k;
            }
        }
        // a cut must pay for a block header and code lengths of its own
        if (bestBits + 8 >= whole) return;
        cuts.add(best);
        splitRange(p, a, best, cuts, depth - 1);
        splitRange(p, best, b, cuts, depth - 1);
    }

    private static void counts(Parse p, int a, int b, long[] ll, long[] d) {
        for (int i = a; i < b; i++) {
            int[] s = p.items.get(i);
            if (s[1] == 0) {
                ll[s[0]]++;
            } else {
                ll[257 + LSYM[s[0]]]++;
                d[DSYM[s[1]]]++;
            }
        }
        ll[256] = 1;
    }

    /** The codes of a block of symbols a..b of p. */
    static final class Codes {
        final int[] ll, d;
        final boolean fixed;
        final long bits;

        Codes(Parse p, int a, int b) {
            long[] llc = new long[288], dc = new long[30];
            counts(p, a, b, llc, dc);
            long extra = 0;
            for (int i = a; i < b; i++) {
                int[] s = p.items.get(i);
                if (s[1] != 0) extra += LEXTRA[LSYM[s[0]]] + DEXTRA[DSYM[s[1]]];
            }
            int[] fl = new int[288], fd = new int[30];
            for (int i = 0; i < 288; i++) fl[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
            Arrays.fill(fd, 5);
            long fixedBits = 3 + extra + data(llc, fl) + data(dc, fd);
            int[] dl = lengths(llc, 15), dd = patch(lengths(dc, 15));
            long dynBits = 3 + extra + data(llc, dl) + data(dc, dd) + Tree.best(dl, dd).bits;
            // counts evened out into runs may cost more data but less to write the lengths
            int[] rl = lengths(runs(llc), 15), rd = patch(lengths(runs(dc), 15));
            long runBits = 3 + extra + data(llc, rl) + data(dc, rd) + Tree.best(rl, rd).bits;
            if (runBits < dynBits) {
                dl = rl;
                dd = rd;
                dynBits = runBits;
            }
            fixed = fixedBits <= dynBits;
            ll = fixed ? fl : dl;
            d = fixed ? fd : dd;
            bits = Math.min(fixedBits, dynBits);
        }

        /** Some decoders want two distance codes at least. */
        private static int[] patch(int[] dd) {
            int used = 0;
            for (int x : dd) if (x > 0) used++;
            if (used < 2) {
                if (dd[0] == 0) dd[0] = 1;
                else dd[1] = 1;
                if (used == 0) dd[1] = 1;
            }
            return dd;
        }

        /**
         * The counts with strides of like counts made equal, so that their code
         * lengths run and the repeat codes write them short (Zopfli's way, after
         * Brotli's): runs that already repeat are kept, a zero never becomes one.
         */
        static long[] runs(long[] c) {
            long[] counts = c.clone();
            int length = counts.length;
            while (length > 0 && counts[length - 1] == 0) length--;
            if (length == 0) return counts;
            boolean[] good = new boolean[length];
            long symbol = counts[0];
            int stride = 0;
            for (int i = 0; i < length + 1; i++) {
                if (i == length || counts[i] != symbol) {
                    if (symbol == 0 && stride >= 5 || symbol != 0 && stride >= 7) {
                        for (int k = 0; k < stride; k++) good[i - k - 1] = true;
                    }
                    stride = 1;
                    if (i != length) symbol = counts[i];
                } else {
                    stride++;
                }
            }
            stride = 0;
            long limit = counts[0], sum = 0;
            for (int i = 0; i < length + 1; i++) {
                if (i == length || good[i] || Math.abs(counts[i] - limit) >= 4) {
                    if (stride >= 4 || stride >= 3 && sum == 0) {
                        long count = Math.max(1, (sum + stride / 2) / stride);
                        if (sum == 0) count = 0;
                        for (int k = 0; k < stride; k++) counts[i - k - 1] = count;
                    }
                    stride = 0;
                    sum = 0;
                    if (i < length - 3) limit = (counts[i] + counts[i + 1] + counts[i + 2] + counts[i + 3] + 2) / 4;
                    else if (i < length) limit = counts[i];
                    else limit = 0;
                }
                stride++;
                if (i != length) sum += counts[i];
            }
            return counts;
        }

        private static long data(long[] count, int[] len) {
            long n = 0;
            for (int i = 0; i < count.length; i++) n += count[i] * len[i];
            return n;
        }
    }

    private static long blockBits(Parse p, int a, int b) { return new Codes(p, a, b).bits; }

    /** Optimal code lengths of at most max bits for the counts (package-merge). */
    static int[] lengths(long[] count, int max) {
        int n = count.length;
        int[] len = new int[n];
        List<Integer> used = new ArrayList<>();
        for (int i = 0; i < n; i++) if (count[i] > 0) used.add(i);
        if (used.size() == 1) len[used.get(0)] = 1;
        if (used.size() <= 1) return len;
        used.sort((x, y) -> Long.compare(count[x], count[y]));
        // an item: its weight and, for a package, the two items it holds
        List<long[]> leaves = new ArrayList<>();
        for (int s : used) leaves.add(new long[] { count[s], s });
        List<Object[]> list = new ArrayList<>();
        for (long[] l : leaves) list.add(new Object[] { l[0], (int) l[1], null, null });
        for (int level = 1; level < max; level++) {
            List<Object[]> packages = new ArrayList<>();
            for (int i = 0; i + 1 < list.size(); i += 2) {
                Object[] x = list.get(i), y = list.get(i + 1);
                packages.add(new Object[] { (long) x[0] + (long) y[0], -1, x, y });
            }
            List<Object[]> merged = new ArrayList<>();
            int i = 0, j = 0;
            while (i < leaves.size() || j < packages.size()) {
                if (j >= packages.size() || i < leaves.size() && leaves.get(i)[0] <= (long) packages.get(j)[0]) {
                    merged.add(new Object[] { leaves.get(i)[0], (int) leaves.get(i)[1], null, null });
                    i++;
                } else {
                    merged.add(packages.get(j++));
                }
            }
            list = merged;
        }
        for (int i = 0; i < 2 * used.size() - 2; i++) tally(list.get(i), len);
        return len;
    }

    private static void tally(Object[] item, int[] len) {
        if (item[2] == null) {
            len[(int) item[1]]++;
        } else {
            tally((Object[]) item[2], len);
            tally((Object[]) item[3], len);
        }
    }

    /** The code lengths of a dynamic block as written: run-length symbols and the code for them. */
    static final class Tree {
        final List<int[]> symbols = new ArrayList<>();
        int[] cl;
        int hlit, hdist, hclen;
        long bits;

        /** The shortest of the eight ways to use the repeat codes 16, 17 and 18. */
        static Tree best(int[] ll, int[] d) {
            Tree best = null;
            for (int way = 0; way < 8; way++) {
                Tree t = new Tree(ll, d, (way & 1) != 0, (way & 2) != 0, (way & 4) != 0);
                if (best == null || t.bits < best.bits) best = t;
            }
            return best;
        }

        Tree(int[] ll, int[] d, boolean use16, boolean use17, boolean use18) {
            hlit = 286;
            while (hlit > 257 && ll[hlit - 1] == 0) hlit--;
            hdist = 30;
            while (hdist > 1 && d[hdist - 1] == 0) hdist--;
            int[] all = new int[hlit + hdist];
            System.arraycopy(ll, 0, all, 0, hlit);
            System.arraycopy(d, 0, all, hlit, hdist);
            for (int i = 0; i < all.length; i++) {
                int sym = all[i];
                int count = 1;
                if (use16 || sym == 0 && (use17 || use18)) {
                    while (i + count < all.length && all[i + count] == sym) count++;
                }
                i += count - 1;
                if (sym == 0 && count >= 3) {
                    while (use18 && count >= 11) {
                        int c = Math.min(count, 138);
                        symbols.add(new int[] { 18, c - 11 });
                        count -= c;
                    }
                    while (use17 && count >= 3) {
                        int c = Math.min(count, 10);
                        symbols.add(new int[] { 17, c - 3 });
                        count -= c;
                    }
                }
                if (use16 && count >= 4) {
                    count--;
                    symbols.add(new int[] { sym, 0 });
                    while (count >= 3) {
                        int c = Math.min(count, 6);
                        symbols.add(new int[] { 16, c - 3 });
                        count -= c;
                    }
                }
                for (; count > 0; count--) symbols.add(new int[] { sym, 0 });
            }
            long[] cc = new long[19];
            for (int[] s : symbols) cc[s[0]]++;
            cl = lengths(cc, 7);
            hclen = 19;
            while (hclen > 4 && cl[ORDER[hclen - 1]] == 0) hclen--;
            bits = 14 + 3L * hclen;
            for (int[] s : symbols) bits += cl[s[0]] + (s[0] == 16 ? 2 : s[0] == 17 ? 3 : s[0] == 18 ? 7 : 0);
        }
    }

    // ---- writing

    static final class Bits {
        private final ByteArrayOutputStream out = new ByteArrayOutputStream();
        private int acc, n;

        void put(int value, int count) {
            for (int i = 0; i < count; i++) {
                acc |= ((value >> i) & 1) << n;
                if (++n == 8) {
                    out.write(acc);
                    acc = 0;
                    n = 0;
                }
            }
        }

        /** A Huffman code, its first bit the code's highest. */
        void code(int code, int len) {
            for (int i = len - 1; i >= 0; i--) put(code >> i, 1);
        }

        byte[] bytes() {
            if (n > 0) out.write(acc);
            return out.toByteArray();
        }
    }

    /** Canonical codes for the lengths. */
    static int[] codes(int[] len) {
        int[] count = new int[16];
        for (int l : len) count[l]++;
        count[0] = 0;
        int[] next = new int[16];
        for (int b = 1, code = 0; b < 16; b++) {
            code = (code + count[b - 1]) << 1;
            next[b] = code;
        }
        int[] codes = new int[len.length];
        for (int i = 0; i < len.length; i++) if (len[i] > 0) codes[i] = next[len[i]]++;
        return codes;
    }

    private static void block(Bits out, Parse p, boolean last) {
        Codes c = new Codes(p, 0, p.size());
        out.put(last ? 1 : 0, 1);
        out.put(c.fixed ? 1 : 2, 2);
        if (!c.fixed) {
            Tree t = Tree.best(c.ll, c.d);
            out.put(t.hlit - 257, 5);
            out.put(t.hdist - 1, 5);
            out.put(t.hclen - 4, 4);
            for (int i = 0; i < t.hclen; i++) out.put(t.cl[ORDER[i]], 3);
            int[] cc = codes(t.cl);
            for (int[] s : t.symbols) {
                out.code(cc[s[0]], t.cl[s[0]]);
                if (s[0] >= 16) out.put(s[1], s[0] == 16 ? 2 : s[0] == 17 ? 3 : 7);
            }
        }
        int[] lc = codes(c.ll), dc = codes(c.d);
        for (int[] s : p.items) {
            if (s[1] == 0) {
                out.code(lc[s[0]], c.ll[s[0]]);
                continue;
            }
            int ls = LSYM[s[0]], ds = DSYM[s[1]];
            out.code(lc[257 + ls], c.ll[257 + ls]);
            out.put(s[0] - LBASE[ls], LEXTRA[ls]);
            out.code(dc[ds], c.d[ds]);
            out.put(s[1] - DBASE[ds], DEXTRA[ds]);
        }
        out.code(lc[256], c.ll[256]);
    }
}
