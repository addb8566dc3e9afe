import javax.microedition.lcdui.Display;
import javax.microedition.midlet.MIDlet;

/** The book reader: one page canvas, and the menus drawn on it with what their entries do. */
public class Fobrent extends MIDlet {
    // The main menu lists these entries by their ids.
    private static final int MAIN = 0, GOTO = 1, FONT = 2, COLOUR = 3, ENCODING = 4, EXIT = 5;
    private static final String[] NAMES = { View.MENU, "Перейти", "Шрифт", "Цвет", "Кодировка", "Выход" };
    private static final int[] ENTRIES = { GOTO, FONT, COLOUR, ENCODING, EXIT };
    private static final int[] ONLY_EXIT = { EXIT };
    private static final String[][] CHOICES = { null, null, { "Мелкий", "Средний", "Крупный" },
        { "День", "Ночь" }, { "UTF-8", "Windows-1251", "KOI8-R" } };

    private View view;

    protected void startApp() {
        if (view == null) {
            view = new View(this, getAppProperty("MIDlet-Name"));
        }
        Display.getDisplay(this).setCurrent(view);
    }

    protected void pauseApp() {
        if (view != null) {
            view.autoPage(false);
        }
    }

    protected void destroyApp(boolean unconditional) {
        if (view != null) {
            view.save();
            if (view.timer != null) {
                view.timer.cancel();
            }
        }
    }

    private int[] entries() {
        return view.hasBook() ? ENTRIES : ONLY_EXIT;
    }

    Menu mainMenu() {
        int[] e = entries();
        String[] items = new String[e.length];
        for (int i = 0; i < items.length; i++) {
            items[i] = NAMES[e[i]];
        }
        return new Menu(MAIN, NAMES[MAIN], items, -1, 0);
    }

    /** Carries out the entry picked in m; returns the menu to show next, or null for the page. */
    Menu picked(Menu m) {
        int v = m.sel;
        if (m.id == MAIN) {
            return open(entries()[v]);
        }
        if (m.id == GOTO) {
            view.goTo(v);
        } else if (m.id == FONT) {
            view.setFont(v);
        } else if (m.id == COLOUR) {
            view.setNight(v == 1);
        } else if (m.id == ENCODING) {
            view.setEncoding(v);
        }
        return null;
    }

    /** What a main menu entry leads to. */
    private Menu open(int id) {
        if (id == EXIT) {
            destroyApp(true);
            notifyDestroyed();
            return null;
        }
        if (id == GOTO) {
            return new Menu(GOTO, NAMES[GOTO] + ", %", null, -1, view.percent());
        }
        int now = id == FONT ? view.fontIndex : id == COLOUR ? (view.night ? 1 : 0) : view.book.enc;
        return new Menu(id, NAMES[id], CHOICES[id], now, now);
    }
}
