package javax.microedition.lcdui;

import java.util.ArrayList;

public class Form extends Screen {
    private final ArrayList<Item> items = new ArrayList<>();
    public Form(String title) { setTitle(title); }
    public int append(Item item) { items.add(item); return items.size() - 1; }
    public int append(String str) { return -1; }
    public void deleteAll() { items.clear(); }
    public Item get(int i) { return items.get(i); }
    public int size() { return items.size(); }
}
