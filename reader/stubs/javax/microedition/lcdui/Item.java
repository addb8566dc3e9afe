package javax.microedition.lcdui;
public abstract class Item {
    Item() {}
    public void setLabel(String label) {}
    public String getLabel() { return null; }
}
