package javax.microedition.rms;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.Map;
import javax.microedition.midlet.MIDlet;

/**
 * In-memory record stores that outlive a MIDlet instance, as on a phone.
 * Like the strictest clients, stores are keyed by the MIDlet-1 label, so
 * every book (all labelled "Fobrent") shares them.
 */
public class RecordStore {
    public static final int AUTHMODE_PRIVATE = 0;
    public static final int AUTHMODE_ANY = 1;
    private static final Map<String, RecordStore> STORES = new HashMap<>();
    /** The faulty client: an enumeration's nextRecordId never moves on. */
    public static boolean stuck = "faulty".equals(System.getProperty("fobrent.client", "strict"));
    /** Test hook: records added, set and deleted so far, in every store: a phone writes them to flash. */
    public static int writes;
    /** Test hook: bytes of records a store holds before RecordStoreFullException. */
    public static int capacity = 65536;

    private final String name;
    private final ArrayList<byte[]> records = new ArrayList<>();
    private int opened;
    private int version;

    private RecordStore(String name) { this.name = name; }

    /** The suite's label: what MIDlet-1 names first. */
    private static String suite() {
        String m = MIDlet.PROPERTIES.get("MIDlet-1");
        return (m == null ? "" : m.split(",")[0].trim()) + "/";
    }

    /** Test hook: forget every store. */
    public static synchronized void wipe() { STORES.clear(); }

    /** Test hook: how many times a store is open right now. */
    public static synchronized int openCount(String name) {
        RecordStore rs = STORES.get(suite() + name);
        return rs == null ? 0 : rs.opened;
    }

    public static synchronized String[] listRecordStores() {
        ArrayList<String> out = new ArrayList<>();
        for (String k : STORES.keySet()) if (k.startsWith(suite())) out.add(k.substring(suite().length()));
        return out.isEmpty() ? null : out.toArray(new String[0]);
    }

    public static synchronized void deleteRecordStore(String name) throws RecordStoreException {
        RecordStore rs = STORES.get(suite() + name);
        if (rs == null) throw new RecordStoreNotFoundException(name);
        if (rs.opened > 0) throw new RecordStoreException("open");
        STORES.remove(suite() + name);
    }

    public static synchronized RecordStore openRecordStore(String name, boolean create) throws RecordStoreException {
        if (name == null || name.length() == 0 || name.length() > 32) throw new IllegalArgumentException(name);
        RecordStore rs = STORES.get(suite() + name);
        if (rs == null) {
            if (!create) throw new RecordStoreNotFoundException(name);
            rs = new RecordStore(name);
            STORES.put(suite() + name, rs);
        }
        rs.opened++;
        return rs;
    }

    private void check() throws RecordStoreNotOpenException {
        if (opened <= 0) throw new RecordStoreNotOpenException(name);
    }

    private byte[] slot(int id) throws RecordStoreException {
        check();
        if (id < 1 || id > records.size() || records.get(id - 1) == null) throw new InvalidRecordIDException("" + id);
        return records.get(id - 1);
    }

    public synchronized void closeRecordStore() throws RecordStoreException { check(); opened--; }
    public String getName() throws RecordStoreNotOpenException { check(); return name; }
    public int getVersion() throws RecordStoreNotOpenException { check(); return version; }
    public synchronized int getNumRecords() throws RecordStoreNotOpenException {
        check();
        int n = 0;
        for (byte[] r : records) if (r != null) n++;
        return n;
    }
    public int getSize() throws RecordStoreNotOpenException { check(); return 0; }
    public synchronized int getSizeAvailable() throws RecordStoreNotOpenException { check(); return Math.max(0, capacity - used()); }

    private int used() {
        int n = 0;
        for (byte[] r : records) if (r != null) n += r.length;
        return n;
    }

    /** Refuses a record that would take the store past its capacity, old is the bytes it replaces. */
    private void room(int n, int old) throws RecordStoreFullException {
        if (used() - old + n > capacity) throw new RecordStoreFullException(name);
    }
    public long getLastModified() throws RecordStoreNotOpenException { check(); return 0; }
    public synchronized int getNextRecordID() throws RecordStoreException { check(); return records.size() + 1; }

    public synchronized int addRecord(byte[] data, int offset, int n) throws RecordStoreException {
        check();
        room(n, 0);
        writes++;
        byte[] r = new byte[n];
        if (n > 0) System.arraycopy(data, offset, r, 0, n);
        records.add(r);
        version++;
        return records.size();
    }

    public synchronized void deleteRecord(int id) throws RecordStoreException {
        slot(id);
        writes++;
        records.set(id - 1, null);
        version++;
    }

    public synchronized int getRecordSize(int id) throws RecordStoreException { return slot(id).length; }

    public synchronized int getRecord(int id, byte[] buffer, int offset) throws RecordStoreException {
        byte[] r = slot(id);
        System.arraycopy(r, 0, buffer, offset, r.length);
        return r.length;
    }

    public synchronized byte[] getRecord(int id) throws RecordStoreException {
        byte[] r = slot(id);
        return r.length == 0 ? null : r.clone();
    }

    public synchronized void setRecord(int id, byte[] data, int offset, int n) throws RecordStoreException {
        room(n, slot(id).length);
        writes++;
        byte[] r = new byte[n];
        if (n > 0) System.arraycopy(data, offset, r, 0, n);
        records.set(id - 1, r);
        version++;
    }

    /** Ids of the live records, newest first: callers may not count on any order. */
    public synchronized RecordEnumeration enumerateRecords(RecordFilter filter, RecordComparator comparator,
                                                           boolean keepUpdated) throws RecordStoreNotOpenException {
        check();
        if (filter != null || comparator != null || keepUpdated) throw new UnsupportedOperationException();
        ArrayList<Integer> ids = new ArrayList<>();
        for (int i = records.size(); i >= 1; i--) if (records.get(i - 1) != null) ids.add(i);
        RecordStore store = this;
        return new RecordEnumeration() {
            int at;
            boolean gone;
            private void live() { if (gone) throw new IllegalStateException("destroyed"); }
            public int numRecords() { live(); return ids.size(); }
            public byte[] nextRecord() throws RecordStoreException { return store.getRecord(nextRecordId()); }
            public int nextRecordId() throws InvalidRecordIDException {
                live();
                if (at >= ids.size()) throw new InvalidRecordIDException("end");
                return stuck ? ids.get(at) : ids.get(at++);
            }
            public byte[] previousRecord() throws RecordStoreException { return store.getRecord(previousRecordId()); }
            public int previousRecordId() throws InvalidRecordIDException {
                live();
                if (at <= 0) throw new InvalidRecordIDException("start");
                return ids.get(--at);
            }
            public boolean hasNextElement() { live(); return at < ids.size(); }
            public boolean hasPreviousElement() { live(); return at > 0; }
            public void reset() { at = 0; }
            public void rebuild() {}
            public void keepUpdated(boolean k) {}
            public boolean isKeptUpdated() { return false; }
            public void destroy() { gone = true; }
        };
    }
}
