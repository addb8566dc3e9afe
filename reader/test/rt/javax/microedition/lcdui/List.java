package javax.microedition.lcdui;

import java.util.ArrayList;

public class List extends Screen implements Choice {
    public static final Command SELECT_COMMAND = new Command("", Command.SCREEN, 0);
    private final int type;
    private final ArrayList<String> items = new ArrayList<>();
    private int selected = -1;

    public List(String title, int listType) { this(title, listType, new String[0], null); }
    public List(String title, int listType, String[] elements, Image[] images) {
        if (listType < EXCLUSIVE || listType > IMPLICIT) throw new IllegalArgumentException();
        if (images != null && images.length != elements.length) throw new IllegalArgumentException();
        setTitle(title);
        type = listType;
        for (String s : elements) append(s, null);
    }
    public int listType() { return type; }
    private void index(int i) { if (i < 0 || i >= items.size()) throw new IndexOutOfBoundsException("" + i); }
    public int size() { return items.size(); }
    public String getString(int i) { index(i); return items.get(i); }
    public Image getImage(int i) { index(i); return null; }
    public int append(String s, Image img) {
        if (s == null) throw new NullPointerException();
        items.add(s);
        if (selected < 0) selected = 0;
        return items.size() - 1;
    }
    public void insert(int i, String s, Image img) { items.add(i, s); }
    public void delete(int i) { index(i); items.remove(i); if (selected >= items.size()) selected = items.size() - 1; }
    public void deleteAll() { items.clear(); selected = -1; }
    public void set(int i, String s, Image img) { index(i); items.set(i, s); }
    public boolean isSelected(int i) { index(i); return i == selected; }
    public int getSelectedIndex() { return selected; }
    public int getSelectedFlags(boolean[] flags) {
        for (int i = 0; i < items.size(); i++) flags[i] = i == selected;
        return selected < 0 ? 0 : 1;
    }
    public void setSelectedIndex(int i, boolean on) { index(i); if (on) selected = i; }
    public void setSelectedFlags(boolean[] flags) {}
    public void setSelectCommand(Command c) {}
    public void setFitPolicy(int p) {}
    public int getFitPolicy() { return 0; }
    public void setFont(int i, Font f) {}
    public Font getFont(int i) { return Font.getDefaultFont(); }
}
