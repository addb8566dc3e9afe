package javax.microedition.midlet;

/** Lets a test play the application manager. */
public final class Lifecycle {
    private Lifecycle() {}
    public static void start(MIDlet m) throws MIDletStateChangeException { m.startApp(); }
    public static void pause(MIDlet m) { m.pauseApp(); }
    public static void destroy(MIDlet m) throws MIDletStateChangeException { m.destroyApp(true); }
    public static boolean destroyed(MIDlet m) { return m.destroyed; }
}
