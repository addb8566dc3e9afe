package javax.microedition.lcdui;

import java.util.ArrayList;

public abstract class Displayable {
    final ArrayList<Command> commands = new ArrayList<>();
    CommandListener listener;
    boolean shown;
    private String title;

    Displayable() {}

    public String getTitle() { return title; }
    public void setTitle(String s) { title = s; }
    public boolean isShown() { return shown; }
    public void addCommand(Command cmd) {
        if (cmd == null) throw new NullPointerException();
        if (!commands.contains(cmd)) commands.add(cmd);
    }
    public void removeCommand(Command cmd) { commands.remove(cmd); }
    public void setCommandListener(CommandListener l) { listener = l; }
    public int getWidth() { return TestKit.width; }
    public int getHeight() { return TestKit.height; }
    protected void sizeChanged(int w, int h) {}
}
