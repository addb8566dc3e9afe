import javax.microedition.lcdui.Display;
import javax.microedition.midlet.MIDlet;

/** The book reader: one page canvas, and the menus drawn on it with what their entries do. */
public class Fobrent extends MIDlet {
    // The main menu lists these entries by their ids; MARK is what can be done with one bookmark.
    private static final int MAIN = 0, GOTO = 1, EXIT = 5, MARKS = 6, AUTO = 8, KEYS = 9, MARK = 10, FIND = 12,
        AGAIN = 13;
    /** Choosers of settings; View keeps each setting at its chooser's id (View.opt). */
    static final int FONT = 2, COLOUR = 3, ENCODING = 4, JOIN = 7, LIGHT = 14, TURN = 15, PAD = 16, SPACING = 17,
        FULL = 18;
    static final int CONTENTS = 11;
    // Texts are kept as one string each, split as the class loads: a jar holds one string in less room than an array's.
    private static final String[] NAMES = View.split(View.MENU + "|Перейти|Шрифт|Цвет|Кодировка|Выход"
        + "|Закладки|Абзацы|Автолистание|Клавиши||Оглавление|Найти|Найти далее|Подсветка|Поворот|Клавиатура"
        + "|Интервал|Полный экран");
    // The ids as characters, GOTO, CONTENTS, FIND, AGAIN, MARKS, FONT, COLOUR, SPACING, FULL, ENCODING, JOIN,
    // AUTO, LIGHT, TURN, PAD, KEYS, EXIT: a jar holds a string in less room than an array.
    private static final String ENTRIES = "\1\13\14\15\6\2\3\21\22\4\7\10\16\17\20\11\5";
    private static final String ONLY_EXIT = "\5";
    private static final String[] OFF_ON = View.split("Выкл|Вкл");
    /** Auto-paging: stop, or the seconds between turns. */
    private static final String SECONDS = "\0\5\12\17\24\36\55\74";
    private static final String[][] CHOICES = { null, null, View.split("Мелкий|Средний|Крупный"),
        View.split("День|Ночь|Сепия"), View.split("UTF-8|Windows-1251|KOI8-R|CP866"), null, null, OFF_ON,
        View.split("Стоп|5 с|10 с|15 с|20 с|30 с|45 с|60 с"),
        // one short line each: a row of the narrowest screens holds some 15 letters
        View.split("2, 4: назад|6, 8: вперёд|5: вперёд|Вверх: назад|Влево: назад|Вниз: вперёд"
          + "|Вправо: вперёд|Центр: вперёд|1: -10 страниц|3: +10 страниц|7: закладка|9: авто"
          + "|*: пред. глава|#: след. глава|0, Меню: меню|Касания:|Вверху: назад|Внизу: вперёд|Полоса: меню"),
        View.split("Перейти|Удалить"), null, null, null, View.split("Всегда|Как в телефоне"), OFF_ON,
        View.split("Авто|Nokia|Motorola|Siemens"), View.split("Обычный|+1|+2"), OFF_ON };

    private View view;
    /** The bookmark a MARK menu is about. */
    private int mark;

    protected void startApp() {
        if (view == null) {
            view = new View(this, getAppProperty("MIDlet-Name"));
        }
        Display.getDisplay(this).setCurrent(view);
    }

    protected void pauseApp() {
        if (view != null) {
            view.autoPage(false);
            view.display.flashBacklight(0);
            view.save();
        }
    }

    protected void destroyApp(boolean unconditional) {
        if (view != null) {
            view.display.flashBacklight(0);
            view.save();
            if (view.timer != null) {
                view.timer.cancel();
            }
        }
    }

    private String entries() {
        return view.hasBook() ? ENTRIES : ONLY_EXIT;
    }

    void mainMenu() {
        String e = entries();
        String[] items = new String[e.length()];
        for (int i = 0; i < items.length; i++) {
            items[i] = NAMES[e.charAt(i)];
        }
        view.show(MAIN, NAMES[MAIN], items, -1, 0);
    }

    /** Carries out entry v picked in menu id; it may open the menu to show next. */
    void picked(int id, int v) {
        if (id == MAIN) {
            open(entries().charAt(v));
            return;
        }
        if (id == MARKS) {
            if (v == 0) {
                view.addMark();
                return;
            }
            mark = v - 1;
            view.show(MARK, view.label(view.marks[mark + 1], null), CHOICES[MARK], -1, 0);
            return;
        }
        if (id == MARK) {
            if (v == 1) {
                view.dropMark(mark);
                open(MARKS);
                return;
            }
            view.goMark(mark);
        } else if (id == CONTENTS) {
            view.go(view.book.heads[v + 1]);
        } else if (id == FIND) {
            view.find(view.text.toString());
        } else if (id == AUTO) {
            if (v > 0) {
                view.seconds = SECONDS.charAt(v);
                view.autoPage(true);
                view.save();
            }
        } else if (id == GOTO) {
            view.goTo(v);
        } else if (id != KEYS) {
            view.set(id, v);
        }
    }

    /** What a main menu entry leads to. */
    void open(int id) {
        if (id == EXIT) {
            destroyApp(true);
            notifyDestroyed();
            return;
        }
        if (id == GOTO) {
            view.show(GOTO, "Перейти, %", null, -1, view.percent());
            return;
        }
        if (id == MARKS) {
            int[] m = view.marks;
            String[] items = new String[m[0] + 1];
            items[0] = "Добавить";
            for (int i = 1; i < items.length; i++) {
                items[i] = view.label(m[i], null);
            }
            view.show(MARKS, NAMES[MARKS], items, -1, 0);
            return;
        }
        if (id == CONTENTS) {
            int[] h = view.book.heads;
            if (!view.scanned) {
                // opens the contents when done
                view.scan(0);
            } else if (h[0] == 0) {
                view.say("Нет глав");
            } else {
                // the heading read now is offered first
                int i = h[0] - 1;
                while (i > 0 && h[i + 1] > view.top) {
                    i--;
                }
                // labelled as the rows are shown
                view.show(CONTENTS, NAMES[CONTENTS], new String[h[0]], -1, i);
            }
            return;
        }
        if (id == AGAIN && view.query != null) {
            view.find(null);
            return;
        }
        if (id == FIND || id == AGAIN) {
            view.show(FIND, NAMES[id], null, -1, 0);
            view.text = new StringBuffer();
            return;
        }
        int now = now(id);
        view.show(id, NAMES[id], CHOICES[id], now, id == KEYS ? 0 : now);
    }

    /** The entry of chooser id now in force, or -1. */
    private int now(int id) {
        for (int i = SECONDS.length() - 1; id == AUTO && i > 0; i--) {
            if (SECONDS.charAt(i) == view.seconds) {
                return i;
            }
        }
        return id == AUTO || id == KEYS ? -1 : view.opt[id];
    }
}
