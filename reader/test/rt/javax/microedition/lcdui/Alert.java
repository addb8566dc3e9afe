package javax.microedition.lcdui;
public class Alert extends Screen {
    public static final int FOREVER = -2;
    public static final Command DISMISS_COMMAND = new Command("Done", Command.OK, 0);
    private String text;
    private int timeout = FOREVER;
    public Alert(String title) { this(title, null, null, null); }
    public Alert(String title, String alertText, Image alertImage, AlertType alertType) { setTitle(title); text = alertText; }
    public int getDefaultTimeout() { return FOREVER; }
    public int getTimeout() { return timeout; }
    public void setTimeout(int time) { timeout = time; }
    public String getString() { return text; }
    public void setString(String str) { text = str; }
}
