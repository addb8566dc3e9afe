import java.util.TimerTask;

/**
 * One spell of hands-free reading, the wait for the keys' rest before the
 * place is saved, or the bar's clock: each tick hands the work to the event thread. It counts its
 * ticks and the work done for them, so a task a client runs late, twice or
 * again and again turns no extra page.
 */
final class Pager extends TimerTask {
    private final View view;
    private int ticks;
    private int turned;

    Pager(View view) {
        this.view = view;
    }

    public void run() {
        // A spell already stopped may still be ticking once.
        if (view.pager == this || view.saver == this || view.clock == this) {
            synchronized (this) {
                ticks++;
            }
            view.display.callSerially(view);
        }
    }

    /** True once for each tick. */
    synchronized boolean take() {
        if (turned < ticks) {
            turned++;
            return true;
        }
        return false;
    }
}
