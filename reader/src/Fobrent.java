import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.midlet.MIDlet;

/** The book reader: one page canvas plus a few menu screens. */
public class Fobrent extends MIDlet implements CommandListener {
    private static final String[] FONTS = { "\u041C\u0435\u043B\u043A\u0438\u0439",
        "\u0421\u0440\u0435\u0434\u043D\u0438\u0439", "\u041A\u0440\u0443\u043F\u043D\u044B\u0439" };
    private static final String[] COLOURS = { "\u0414\u0435\u043D\u044C", "\u041D\u043E\u0447\u044C" };
    private static final String[] ENCODINGS = { "UTF-8", "Windows-1251", "KOI8-R" };

    private final Command go = new Command("\u041F\u0435\u0440\u0435\u0439\u0442\u0438", Command.SCREEN, 1);
    private final Command font = new Command("\u0428\u0440\u0438\u0444\u0442", Command.SCREEN, 2);
    private final Command colour = new Command("\u0426\u0432\u0435\u0442", Command.SCREEN, 3);
    private final Command encoding = new Command("\u041A\u043E\u0434\u0438\u0440\u043E\u0432\u043A\u0430", Command.SCREEN, 4);
    private final Command exit = new Command("\u0412\u044B\u0445\u043E\u0434", Command.EXIT, 5);
    private final Command ok = new Command("OK", Command.OK, 1);
    private final Command back = new Command("\u041D\u0430\u0437\u0430\u0434", Command.BACK, 2);

    private View view;
    private Display display;
    /** Which setting the open list changes. */
    private Command choosing;

    protected void startApp() {
        if (view == null) {
            display = Display.getDisplay(this);
            view = new View(getAppProperty("MIDlet-Name"),
                "\u041A\u043D\u0438\u0433\u0430 \u043D\u0435 \u0434\u043E\u0431\u0430\u0432\u043B\u0435\u043D\u0430: "
                    + "\u044D\u0442\u043E \u043F\u0443\u0441\u0442\u0430\u044F \u0447\u0438\u0442\u0430\u043B\u043A\u0430.",
                "\u041A\u043D\u0438\u0433\u0430 \u043F\u0443\u0441\u0442\u0430.");
            if (view.hasBook()) {
                view.addCommand(go);
                view.addCommand(font);
                view.addCommand(colour);
                view.addCommand(encoding);
            }
            view.addCommand(exit);
            view.setCommandListener(this);
        }
        display.setCurrent(view);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        if (view != null) {
            view.save();
        }
    }

    public void commandAction(Command c, Displayable d) {
        if (c == exit) {
            destroyApp(true);
            notifyDestroyed();
        } else if (c == go) {
            TextBox box = new TextBox(c.getLabel() + ", %", String.valueOf(view.percent()), 3, TextField.NUMERIC);
            box.addCommand(ok);
            box.addCommand(back);
            box.setCommandListener(this);
            display.setCurrent(box);
        } else if (c == font) {
            choose(c, FONTS, view.fontIndex);
        } else if (c == colour) {
            choose(c, COLOURS, view.night ? 1 : 0);
        } else if (c == encoding) {
            choose(c, ENCODINGS, view.book.enc);
        } else if (c == ok) {
            try {
                view.goTo(Integer.parseInt(((TextBox) d).getString().trim()));
            } catch (NumberFormatException e) {
                // an empty or odd entry leaves the page where it was
            }
            display.setCurrent(view);
        } else if (c == List.SELECT_COMMAND) {
            int i = ((List) d).getSelectedIndex();
            if (i >= 0) {
                if (choosing == font) {
                    view.setFont(i);
                } else if (choosing == colour) {
                    view.setNight(i == 1);
                } else {
                    view.setEncoding(i);
                }
            }
            display.setCurrent(view);
        } else {
            display.setCurrent(view);
        }
    }

    private void choose(Command c, String[] items, int selected) {
        choosing = c;
        List list = new List(c.getLabel(), Choice.IMPLICIT, items, null);
        list.setSelectedIndex(selected, true);
        list.addCommand(back);
        list.setCommandListener(this);
        display.setCurrent(list);
    }
}
