import java.util.TimerTask;

/** One spell of hands-free reading: each tick hands the turn to the event thread. */
final class Pager extends TimerTask {
    private final View view;

    Pager(View view) {
        this.view = view;
    }

    public void run() {
        // A spell already stopped may still be ticking once.
        if (view.pager == this) {
            view.display.callSerially(view);
        }
    }
}
