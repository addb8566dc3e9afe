import javax.microedition.rms.InvalidRecordIDException;
import javax.microedition.rms.RecordEnumeration;
import javax.microedition.rms.RecordStore;
import javax.microedition.rms.RecordStoreException;

/**
 * The saved state of the newest few books, one record each, in one record
 * store: some clients key stores by the MIDlet-1 label, which every book
 * shares. A record starts with a head naming its book (size, a hash of the
 * first chunk, a hash of the name); a record of another book is never used.
 * The owner lays out what follows the head.
 */
final class Store {
    private static final String NAME = "place";
    private static final int KEEP = 16;
    /** Bytes of the head: "FBR", the format, total, chunk hash, name hash. */
    static final int HEAD = 16;

    private final byte[] head = new byte[HEAD];
    /** This book's record, or 0 while it has none. */
    private int id;

    Store(int total, int hash, String name) {
        head[0] = 'F';
        head[1] = 'B';
        head[2] = 'R';
        head[3] = 2;
        putInt(head, 4, total);
        putInt(head, 8, hash);
        putInt(head, 12, name.hashCode());
    }

    /** A record of n bytes after the head, the head filled in. */
    byte[] blank(int n) {
        byte[] r = new byte[HEAD + n];
        System.arraycopy(head, 0, r, 0, HEAD);
        return r;
    }

    /** This book's record, or null. It is copied to the newest id, so the oldest books go first. */
    byte[] load() {
        byte[] found = null;
        RecordStore rs = null;
        try {
            rs = RecordStore.openRecordStore(NAME, false);
            RecordEnumeration e = rs.enumerateRecords(null, null, false);
            int at = 0;
            while (found == null && e.hasNextElement()) {
                at = e.nextRecordId();
                byte[] r = rs.getRecord(at);
                if (ours(r)) {
                    found = r;
                }
            }
            e.destroy();
            if (found != null) {
                id = rs.addRecord(found, 0, found.length);
                rs.deleteRecord(at);
            }
        } catch (Exception e) {
            // no store yet, or a broken one: start afresh
        }
        close(rs);
        return found;
    }

    private boolean ours(byte[] r) {
        if (r == null || r.length < HEAD) {
            return false;
        }
        for (int i = 0; i < HEAD; i++) {
            if (r[i] != head[i]) {
                return false;
            }
        }
        return true;
    }

    void save(byte[] r) {
        RecordStore rs = null;
        try {
            rs = RecordStore.openRecordStore(NAME, true);
            try {
                if (id > 0) {
                    rs.setRecord(id, r, 0, r.length);
                    r = null;
                }
            } catch (InvalidRecordIDException e) {
                // deleted meanwhile: add it anew
            }
            if (r != null) {
                id = rs.addRecord(r, 0, r.length);
                trim(rs);
            }
        } catch (Exception e) {
            // a full or broken store only costs the saved place
        }
        close(rs);
    }

    /** Deletes the oldest records beyond KEEP. */
    private static void trim(RecordStore rs) throws RecordStoreException {
        while (rs.getNumRecords() > KEEP) {
            int oldest = Integer.MAX_VALUE;
            RecordEnumeration e = rs.enumerateRecords(null, null, false);
            while (e.hasNextElement()) {
                int i = e.nextRecordId();
                if (i < oldest) {
                    oldest = i;
                }
            }
            e.destroy();
            rs.deleteRecord(oldest);
        }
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

    static int getInt(byte[] b, int i) {
        return (b[i] << 24) | ((b[i + 1] & 0xFF) << 16) | ((b[i + 2] & 0xFF) << 8) | (b[i + 3] & 0xFF);
    }

    static void putInt(byte[] b, int i, int v) {
        b[i] = (byte) (v >> 24);
        b[i + 1] = (byte) (v >> 16);
        b[i + 2] = (byte) (v >> 8);
        b[i + 3] = (byte) v;
    }
}
