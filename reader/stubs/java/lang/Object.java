package java.lang;
public class Object {
    public Object() {}
    public final Class getClass() { throw new RuntimeException(); }
    public int hashCode() { return 0; }
    public boolean equals(Object obj) { return false; }
    public String toString() { return null; }
    public final void notify() {}
    public final void notifyAll() {}
    public final void wait(long timeout) throws InterruptedException {}
    public final void wait(long timeout, int nanos) throws InterruptedException {}
    public final void wait() throws InterruptedException {}
}
