package javax.microedition.rms;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.Map;

/** In-memory record stores that outlive a MIDlet instance, as on a phone. */
public class RecordStore {
    public static final int AUTHMODE_PRIVATE = 0;
    public static final int AUTHMODE_ANY = 1;
    private static final Map<String, RecordStore> STORES = new HashMap<>();

    private final String name;
    private final ArrayList<byte[]> records = new ArrayList<>();
    private int opened;
    private int version;

    private RecordStore(String name) { this.name = name; }

    /** Test hook: forget every store. */
    public static synchronized void wipe() { STORES.clear(); }

    /** Test hook: how many times a store is open right now. */
    public static synchronized int openCount(String name) {
        RecordStore rs = STORES.get(name);
        return rs == null ? 0 : rs.opened;
    }

    public static synchronized String[] listRecordStores() {
        return STORES.isEmpty() ? null : STORES.keySet().toArray(new String[0]);
    }

    public static synchronized void deleteRecordStore(String name) throws RecordStoreException {
        RecordStore rs = STORES.get(name);
        if (rs == null) throw new RecordStoreNotFoundException(name);
        if (rs.opened > 0) throw new RecordStoreException("open");
        STORES.remove(name);
    }

    public static synchronized RecordStore openRecordStore(String name, boolean create) throws RecordStoreException {
        if (name == null || name.length() == 0 || name.length() > 32) throw new IllegalArgumentException(name);
        RecordStore rs = STORES.get(name);
        if (rs == null) {
            if (!create) throw new RecordStoreNotFoundException(name);
            rs = new RecordStore(name);
            STORES.put(name, rs);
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
    public int getSizeAvailable() throws RecordStoreNotOpenException { check(); return 65536; }
    public long getLastModified() throws RecordStoreNotOpenException { check(); return 0; }
    public synchronized int getNextRecordID() throws RecordStoreException { check(); return records.size() + 1; }

    public synchronized int addRecord(byte[] data, int offset, int n) throws RecordStoreException {
        check();
        byte[] r = new byte[n];
        if (n > 0) System.arraycopy(data, offset, r, 0, n);
        records.add(r);
        version++;
        return records.size();
    }

    public synchronized void deleteRecord(int id) throws RecordStoreException {
        slot(id);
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
        slot(id);
        byte[] r = new byte[n];
        if (n > 0) System.arraycopy(data, offset, r, 0, n);
        records.set(id - 1, r);
        version++;
    }
}
