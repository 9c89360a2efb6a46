-- Run by lsp_neovim.sh inside a headless Neovim started with the README's
-- init.lua: opens a train source whose station name is Latin-1, moves a
-- signal into a taken cell and back, saves, and creates a new line source
-- with an accented comment. Writes to the result file, one per line: the
-- encoding Neovim holds the source in, the diagnostics after each step
-- (with the related information of each), and what was written.
local train = os.getenv('LSP_TRAIN')
local new_source = os.getenv('LSP_NEW')
local here = debug.getinfo(1, 'S').source:sub(2):match('(.*/)')
local steps = dofile(here .. 'lsp_neovim_steps.lua')(os.getenv('LSP_RESULT'))
local lines = steps.lines

-- A diagnostic as "LINE:COL CODE [RELATED; ...]", each related information
-- as "LINE:COL MESSAGE".
local function step(name, buf, wanted)
  steps.step(name, buf, wanted, function(d, lsp)
    local related = {}
    for _, r in ipairs(lsp.relatedInformation or {}) do
      table.insert(related, string.format('%d:%d %s', r.location.range.start.line,
        r.location.range.start.character, r.message))
    end
    return string.format('%d:%d %s [%s]', d.lnum, d.col, tostring(d.code or lsp.code or '-'),
      table.concat(related, '; '))
  end)
end

vim.cmd('edit ' .. vim.fn.fnameescape(train))
local buf = vim.api.nvim_get_current_buf()
table.insert(lines, 'encoding: ' .. vim.bo[buf].fileencoding)
step('open', buf, 1)

-- A signal moved into the cell of the one before it: the error's note, the
-- row that took the cell, travels as related information.
local at
for i, text in ipairs(vim.api.nvim_buf_get_lines(buf, 0, -1, false)) do
  if text:find('^segnale,    5000,') then at = i - 1 end
end
local row = vim.api.nvim_buf_get_lines(buf, at, at + 1, false)[1]
vim.api.nvim_buf_set_lines(buf, at, at + 1, false, { (row:gsub('5000', '3500', 1)) })
step('taken', buf, 2)
vim.api.nvim_buf_set_lines(buf, at, at + 1, false, { row })
step('restored', buf, 3)
vim.cmd('write')
step('saved', buf, 4)

-- A new source is written in Latin-1 too.
vim.cmd('edit ' .. vim.fn.fnameescape(new_source))
local created = vim.api.nvim_get_current_buf()
vim.api.nvim_buf_set_lines(created, 0, -1, false, { '- Stazione di Cend\195\136ra' })
vim.cmd('write')
table.insert(lines, 'new file: ' .. vim.bo[created].fileencoding)
steps.finish(0)
