package javax.microedition.lcdui;

public class TextBox extends Screen {
    private String text = "";
    private int maxSize;
    private int constraints;

    public TextBox(String title, String text, int maxSize, int constraints) {
        if (maxSize <= 0) throw new IllegalArgumentException("maxSize");
        setTitle(title);
        this.maxSize = maxSize;
        this.constraints = constraints;
        setString(text);
    }

    public String getString() { return text; }

    /** Rejects what a phone would reject: too long, or not a number in a numeric box. */
    public void setString(String s) {
        if (s == null) s = "";
        if (s.length() > maxSize) throw new IllegalArgumentException("too long");
        if ((constraints & TextField.CONSTRAINT_MASK) == TextField.NUMERIC && !s.matches("-?[0-9]*"))
            throw new IllegalArgumentException("not numeric");
        text = s;
    }

    public int getMaxSize() { return maxSize; }
    public int setMaxSize(int m) { maxSize = m; return m; }
    public int size() { return text.length(); }
    public void setConstraints(int c) { constraints = c; }
    public int getConstraints() { return constraints; }
}
