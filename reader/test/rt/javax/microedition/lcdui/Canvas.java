package javax.microedition.lcdui;

public abstract class Canvas extends Displayable {
    public static final int UP = 1;
    public static final int DOWN = 6;
    public static final int LEFT = 2;
    public static final int RIGHT = 5;
    public static final int FIRE = 8;
    public static final int GAME_A = 9;
    public static final int GAME_B = 10;
    public static final int GAME_C = 11;
    public static final int GAME_D = 12;
    public static final int KEY_NUM0 = 48;
    public static final int KEY_NUM1 = 49;
    public static final int KEY_NUM2 = 50;
    public static final int KEY_NUM3 = 51;
    public static final int KEY_NUM4 = 52;
    public static final int KEY_NUM5 = 53;
    public static final int KEY_NUM6 = 54;
    public static final int KEY_NUM7 = 55;
    public static final int KEY_NUM8 = 56;
    public static final int KEY_NUM9 = 57;
    public static final int KEY_STAR = 42;
    public static final int KEY_POUND = 35;

    boolean fullScreen;
    int repaints;

    protected Canvas() {}

    public boolean isDoubleBuffered() { return true; }
    public boolean hasPointerEvents() { return true; }
    public boolean hasPointerMotionEvents() { return true; }
    public boolean hasRepeatEvents() { return true; }
    public int getKeyCode(int gameAction) { return 0; }
    /** The soft keys of the maker played are named as most phones name them; other codes by number. */
    public String getKeyName(int keyCode) { return TestKit.name(keyCode); }

    /**
     * The arrows, select and soft keys of the maker TestKit plays; 2/4/6/8/5
     * double as arrows. Codes the maker does not have are refused, as some
     * phones do.
     */
    public int getGameAction(int keyCode) {
        int[] k = TestKit.actions;
        int[] actions = { UP, DOWN, LEFT, RIGHT, FIRE };
        for (int i = 0; i < actions.length; i++) if (k[i] == keyCode) return actions[i];
        if (keyCode == k[TestKit.SOFT_LEFT] || keyCode == k[TestKit.SOFT_RIGHT] || keyCode == TestKit.CLEAR) return 0;
        switch (keyCode) {
            case KEY_NUM2: return UP;
            case KEY_NUM8: return DOWN;
            case KEY_NUM4: return LEFT;
            case KEY_NUM6: return RIGHT;
            case KEY_NUM5: return FIRE;
            case KEY_NUM1: return GAME_A;
            case KEY_NUM3: return GAME_B;
            case KEY_NUM7: return GAME_C;
            case KEY_NUM9: return GAME_D;
            case KEY_NUM0: case KEY_STAR: case KEY_POUND: return 0;
            default: throw new IllegalArgumentException("key " + keyCode);
        }
    }

    public void setFullScreenMode(boolean mode) { fullScreen = mode; }
    protected void keyPressed(int keyCode) {}
    protected void keyRepeated(int keyCode) {}
    protected void keyReleased(int keyCode) {}
    protected void pointerPressed(int x, int y) {}
    protected void pointerReleased(int x, int y) {}
    protected void pointerDragged(int x, int y) {}
    public final void repaint(int x, int y, int width, int height) { repaints++; }
    public final void repaint() { repaints++; }
    public final void serviceRepaints() {}
    protected void showNotify() {}
    protected void hideNotify() {}
    protected abstract void paint(Graphics g);
    protected void sizeChanged(int w, int h) {}
}
