import javax.microedition.lcdui.Display;
import javax.microedition.midlet.MIDlet;

/** The book reader: one canvas that draws the page and its own menus. */
public class Fobrent extends MIDlet {
    private View view;

    protected void startApp() {
        if (view == null) {
            view = new View(this, getAppProperty("MIDlet-Name"));
        }
        Display.getDisplay(this).setCurrent(view);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        if (view != null) {
            view.save();
        }
    }

    void exit() {
        destroyApp(true);
        notifyDestroyed();
    }
}
