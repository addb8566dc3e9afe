import javax.microedition.rms.InvalidRecordIDException;
import javax.microedition.rms.RecordStore;
import javax.microedition.rms.RecordStoreException;
import javax.microedition.rms.RecordStoreFullException;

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
    /** A save has found the store full. */
    private boolean full;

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

    /**
     * This book's record, or null. It is copied to the newest id, so the oldest books go first.
     * Record ids are walked, newest first: some clients' enumerations never move on.
     */
    byte[] load() {
        byte[] found = null;
        RecordStore rs = null;
        try {
            rs = RecordStore.openRecordStore(NAME, false);
            int left = rs.getNumRecords();
            for (int i = rs.getNextRecordID() - 1; found == null && left > 0 && i > 0; i--) {
                byte[] r = get(rs, i);
                if (r != null) {
                    left--;
                    if (ours(r)) {
                        found = r;
                        id = i;
                    }
                }
            }
            if (found != null) {
                try {
                    int at = id;
                    id = rs.addRecord(found, 0, found.length);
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

    /** Saves r as this book's record; true the first time the store is found full, to be said once. */
    boolean save(byte[] r) {
        RecordStore rs = null;
        boolean was = full;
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
                trim(rs, KEEP - 1);
                id = rs.addRecord(r, 0, r.length);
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
