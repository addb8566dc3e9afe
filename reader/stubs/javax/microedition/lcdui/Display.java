package javax.microedition.lcdui;
public class Display {
    private Display() {}
    public static Display getDisplay(javax.microedition.midlet.MIDlet m) { return null; }
    public Displayable getCurrent() { return null; }
    public void setCurrent(Displayable nextDisplayable) {}
    public void setCurrent(Alert alert, Displayable nextDisplayable) {}
    public void callSerially(Runnable r) {}
    public boolean isColor() { return false; }
    public int numColors() { return 0; }
    public boolean vibrate(int duration) { return false; }
    public boolean flashBacklight(int duration) { return false; }
}
