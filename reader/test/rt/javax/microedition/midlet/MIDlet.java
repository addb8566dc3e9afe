package javax.microedition.midlet;

import java.util.Hashtable;

/** Desktop stand-in: properties come from a table the test fills. */
public abstract class MIDlet {
    public static final Hashtable<String, String> PROPERTIES = new Hashtable<>();
    boolean destroyed;

    protected MIDlet() {}
    protected abstract void startApp() throws MIDletStateChangeException;
    protected abstract void pauseApp();
    protected abstract void destroyApp(boolean unconditional) throws MIDletStateChangeException;

    public final void notifyDestroyed() { destroyed = true; }
    public final void notifyPaused() {}
    public final String getAppProperty(String key) { return PROPERTIES.get(key); }
    public final void resumeRequest() {}
    public final boolean platformRequest(String url) { return false; }
    public final int checkPermission(String permission) { return 0; }
}
