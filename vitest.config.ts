import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["{bridge,host,storage,tasks,timers,ui,update}/**/*.test.{ts,tsx}"],
    benchmark: { include: ["{bridge,host,storage,tasks,timers,ui,update}/**/*.bench.ts"] },
    environment: "node",
    globals: true,
  },
});
