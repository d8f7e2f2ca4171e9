
                CREATE TABLE tasks (
                    id TEXT PRIMARY KEY,
                    parent_id TEXT,
                    position TEXT NOT NULL,
                    title TEXT NOT NULL,
                    done INTEGER NOT NULL DEFAULT 0,
                    done_at TEXT,
                    today INTEGER NOT NULL DEFAULT 0,
                    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
                    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
                );
                CREATE INDEX idx_tasks_parent_id ON tasks(parent_id);
                CREATE INDEX idx_tasks_today ON tasks(today);
                CREATE INDEX idx_tasks_done ON tasks(done);
                CREATE INDEX idx_tasks_done_at ON tasks(done_at);

                CREATE TABLE task_histories (
                    id TEXT PRIMARY KEY,
                    task_id TEXT,
                    status TEXT NOT NULL,
                    target_time INTEGER NOT NULL,
                    elapsed_time INTEGER NOT NULL,
                    title_snapshot TEXT NOT NULL,
                    ancestor_titles_snapshot TEXT NOT NULL DEFAULT '[]',
                    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
                    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
                );
                CREATE INDEX idx_task_histories_task_id ON task_histories(task_id);
                CREATE INDEX idx_task_histories_created_at ON task_histories(created_at);
            