-- The change log that sync publishes, and what it keeps to merge other devices' changes.
--
-- Nothing is recorded until sync is first used: the capture triggers fire only while the one
-- row of sync_state exists, and the sync engine creates it (with a snapshot of every row) when
-- it starts. While the engine applies another device's changes it sets `applying` inside its
-- own write transaction, so those writes are not captured again as this device's; no other
-- connection ever sees the flag set, since SQLite lets one writer at a time in and readers see
-- only committed data.
--
-- Rows are "kind" 0 (tasks) or 1 (task_histories); fields are 0 for "the row exists" (1 or 0)
-- and then the table's columns after id, in the order the triggers list them (1 = first bit).
-- The first snapshot of the existing rows is taken in short steps, so that the page's writes
-- never wait long for it: `snapshot_kind` is the kind being recorded (NULL once done) and
-- `snapshot_after` the last id recorded; writes made meanwhile are captured as usual.
CREATE TABLE sync_state (
    only_row INTEGER PRIMARY KEY CHECK (only_row = 1),
    device_id TEXT NOT NULL,
    clock INTEGER NOT NULL,
    next_batch INTEGER NOT NULL,
    applying INTEGER NOT NULL DEFAULT 0,
    snapshot_kind INTEGER,
    snapshot_after TEXT NOT NULL DEFAULT ''
);
-- Local writes not yet stamped: which row, which columns (bit i = field i + 1), or a deletion
-- (changed 0), and the wall-clock milliseconds of the write.
CREATE TABLE sync_captured (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    kind INTEGER NOT NULL,
    row_id TEXT NOT NULL,
    changed INTEGER NOT NULL,
    captured_at INTEGER NOT NULL
);
-- The winning value of every field of every row ever seen, deleted rows included, with its
-- version (hybrid clock, device) and the version its writer had seen before (base). For a
-- task's parent, `previous` keeps the value the writer replaced (`has_previous` tells a
-- replaced NULL from none), for a move that has to give way.
CREATE TABLE sync_fields (
    kind INTEGER NOT NULL,
    row_id TEXT NOT NULL,
    field INTEGER NOT NULL,
    value,
    hlc INTEGER NOT NULL,
    device TEXT NOT NULL,
    base_hlc INTEGER,
    base_device TEXT,
    previous,
    has_previous INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (kind, row_id, field)
) WITHOUT ROWID;
-- Fields written here and not yet sealed into a batch.
CREATE TABLE sync_outbox (
    kind INTEGER NOT NULL,
    row_id TEXT NOT NULL,
    field INTEGER NOT NULL,
    PRIMARY KEY (kind, row_id, field)
) WITHOUT ROWID;
-- Sealed batches of this device, kept until the sync pass has published them.
CREATE TABLE sync_outgoing (
    number INTEGER PRIMARY KEY,
    bytes BLOB NOT NULL
);
-- For every other device, the highest batch number applied.
CREATE TABLE sync_applied (
    device TEXT PRIMARY KEY,
    number INTEGER NOT NULL
) WITHOUT ROWID;
-- Versions some writer saw and knowingly replaced: such a value is no conflict.
CREATE TABLE sync_superseded (
    kind INTEGER NOT NULL,
    row_id TEXT NOT NULL,
    field INTEGER NOT NULL,
    hlc INTEGER NOT NULL,
    device TEXT NOT NULL,
    PRIMARY KEY (kind, row_id, field, hlc, device)
) WITHOUT ROWID;
-- Values that lost to a concurrent write on another device (or a deletion that lost to an
-- edit, and the other way round): kept so the user can see and restore them.
CREATE TABLE sync_conflicts (
    kind INTEGER NOT NULL,
    row_id TEXT NOT NULL,
    field INTEGER NOT NULL,
    value,
    hlc INTEGER NOT NULL,
    device TEXT NOT NULL,
    PRIMARY KEY (kind, row_id, field, hlc, device)
) WITHOUT ROWID;
-- The conflicts worth showing: a losing value equal to the value that won lost nothing. (The
-- table keeps those too, so that it is the same on every device whatever order batches came in.)
CREATE VIEW sync_open_conflicts AS
    SELECT c.kind, c.row_id, c.field, c.value, c.hlc, c.device
    FROM sync_conflicts c JOIN sync_fields f USING (kind, row_id, field)
    WHERE c.value IS NOT f.value;

CREATE TRIGGER sync_capture_task_insert AFTER INSERT ON tasks
WHEN (SELECT applying FROM sync_state) = 0
BEGIN
    INSERT INTO sync_captured (kind, row_id, changed, captured_at)
        VALUES (0, NEW.id, 127, CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER));
END;
CREATE TRIGGER sync_capture_task_update AFTER UPDATE ON tasks
WHEN (SELECT applying FROM sync_state) = 0
BEGIN
    INSERT INTO sync_captured (kind, row_id, changed, captured_at)
        SELECT 0, OLD.id, 0, CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)
        WHERE NEW.id IS NOT OLD.id;
    INSERT INTO sync_captured (kind, row_id, changed, captured_at)
        SELECT 0, NEW.id, CASE WHEN NEW.id IS NOT OLD.id THEN 127 ELSE
                   (NEW.parent_id IS NOT OLD.parent_id)
                 | ((NEW.position IS NOT OLD.position) << 1)
                 | ((NEW.title IS NOT OLD.title) << 2)
                 | ((NEW.done_at IS NOT OLD.done_at) << 3)
                 | ((NEW.today IS NOT OLD.today) << 4)
                 | ((NEW.created_at IS NOT OLD.created_at) << 5)
                 | ((NEW.updated_at IS NOT OLD.updated_at) << 6) END AS changed,
               CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)
        WHERE changed != 0;
END;
CREATE TRIGGER sync_capture_task_delete AFTER DELETE ON tasks
WHEN (SELECT applying FROM sync_state) = 0
BEGIN
    INSERT INTO sync_captured (kind, row_id, changed, captured_at)
        VALUES (0, OLD.id, 0, CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER));
END;
CREATE TRIGGER sync_capture_run_insert AFTER INSERT ON task_histories
WHEN (SELECT applying FROM sync_state) = 0
BEGIN
    INSERT INTO sync_captured (kind, row_id, changed, captured_at)
        VALUES (1, NEW.id, 255, CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER));
END;
CREATE TRIGGER sync_capture_run_update AFTER UPDATE ON task_histories
WHEN (SELECT applying FROM sync_state) = 0
BEGIN
    INSERT INTO sync_captured (kind, row_id, changed, captured_at)
        SELECT 1, OLD.id, 0, CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)
        WHERE NEW.id IS NOT OLD.id;
    INSERT INTO sync_captured (kind, row_id, changed, captured_at)
        SELECT 1, NEW.id, CASE WHEN NEW.id IS NOT OLD.id THEN 255 ELSE
                   (NEW.task_id IS NOT OLD.task_id)
                 | ((NEW.status IS NOT OLD.status) << 1)
                 | ((NEW.target_time IS NOT OLD.target_time) << 2)
                 | ((NEW.elapsed_time IS NOT OLD.elapsed_time) << 3)
                 | ((NEW.title_snapshot IS NOT OLD.title_snapshot) << 4)
                 | ((NEW.ancestor_titles_snapshot IS NOT OLD.ancestor_titles_snapshot) << 5)
                 | ((NEW.created_at IS NOT OLD.created_at) << 6)
                 | ((NEW.updated_at IS NOT OLD.updated_at) << 7) END AS changed,
               CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)
        WHERE changed != 0;
END;
CREATE TRIGGER sync_capture_run_delete AFTER DELETE ON task_histories
WHEN (SELECT applying FROM sync_state) = 0
BEGIN
    INSERT INTO sync_captured (kind, row_id, changed, captured_at)
        VALUES (1, OLD.id, 0, CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER));
END;
