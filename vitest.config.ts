import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["{bridge,foundation,host,reports,storage,sync,tasks,timers,ui,update}/**/*.test.{ts,tsx}"],
    benchmark: { include: ["{bridge,foundation,host,reports,storage,sync,tasks,timers,ui,update}/**/*.bench.ts"] },
    environment: "node",
    globals: true,
  },
});
