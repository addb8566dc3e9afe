package javax.microedition.lcdui;
public class TextBox extends Screen {
    public TextBox(String title, String text, int maxSize, int constraints) {}
    public String getString() { return null; }
    public void setString(String text) {}
    public int getMaxSize() { return 0; }
    public int setMaxSize(int maxSize) { return 0; }
    public int size() { return 0; }
    public void setConstraints(int constraints) {}
    public int getConstraints() { return 0; }
}
