-- Run by lsp_neovim.sh inside a headless Neovim: attaches the built-in LSP
-- client to `scenario_tool lsp`, opens an exported line source, breaks a
-- curve row, then mends it, misspells its keyword and applies the quick fix,
-- asks for signature help, formats a squeezed row, then goes to the
-- definition of a station's name in a comment, and writes
-- the diagnostics Neovim holds after each step (and the actions offered and
-- the place the definition leads to) to the result file, one per line:
--   STEP: LINE:COL-END_COL SEVERITY CODE MESSAGE
-- (lines and columns from 0, as Neovim keeps them), or "STEP: none".
local tool = os.getenv('LSP_TOOL')
local source = os.getenv('LSP_SOURCE')
local here = debug.getinfo(1, 'S').source:sub(2):match('(.*/)')
local steps = dofile(here .. 'lsp_neovim_steps.lua')(os.getenv('LSP_RESULT'))
local lines = steps.lines
local finish = steps.finish

vim.cmd('edit ' .. vim.fn.fnameescape(source))
local buf = vim.api.nvim_get_current_buf()
local uri = vim.uri_from_bufnr(buf)

local client_id = vim.lsp.start_client({
  name = 'scenario_tool',
  cmd = { tool, 'lsp' },
  root_dir = vim.fn.fnamemodify(source, ':h'),
  flags = { debounce_text_changes = 0 },
})
if not client_id then
  table.insert(lines, 'no client')
  finish(1)
end
vim.lsp.buf_attach_client(buf, client_id)

local function step(name, wanted)
  steps.step(name, buf, wanted, function(d, lsp)
    return string.format('%d:%d-%d %d %s %s', d.lnum, d.col, d.end_col, d.severity,
      tostring(d.code or lsp.code or '-'), d.message)
  end)
end

local function request(method, params)
  local answer = vim.lsp.get_client_by_id(client_id).request_sync(method, params, 20000, buf)
  if not answer or answer.err then
    table.insert(lines, method .. ': no answer')
    finish(1)
  end
  return answer.result
end

step('open', 1)
local row = vim.api.nvim_buf_get_lines(buf, 11, 12, false)[1]
vim.api.nvim_buf_set_lines(buf, 11, 12, false, { (row:gsub('curvad3', 'curvad9')) })
step('broken', 2)
vim.api.nvim_buf_set_lines(buf, 11, 12, false, { row })
step('mended', 3)

-- A curve keyword with an unknown letter: the quick fix that writes the
-- keyword meant, applied as Neovim applies a code action's edit.
vim.api.nvim_buf_set_lines(buf, 11, 12, false, { (row:gsub('curvad3', 'curvax3')) })
step('misspelt', 4)
local actions = request('textDocument/codeAction', {
  textDocument = { uri = uri },
  range = { start = { line = 11, character = 0 }, ['end'] = { line = 11, character = 0 } },
  context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(buf, 11) },
})
local titles = {}
local chosen
for _, action in ipairs(actions or {}) do
  table.insert(titles, action.title)
  if action.title == "Write 'curvad3'" then chosen = action end
end
table.insert(lines, 'actions: ' .. table.concat(titles, ' | '))
if not chosen then finish(1) end
vim.lsp.util.apply_workspace_edit(chosen.edit, 'utf-16')
step('fixed', 5)
table.insert(lines, 'row restored: ' .. tostring(vim.api.nvim_buf_get_lines(buf, 11, 12, false)[1] == row))

-- Signature help in the curve row, on its second field.
local help = request('textDocument/signatureHelp', {
  textDocument = { uri = uri },
  position = { line = 11, character = #row:match('^[^,]*,[^,]*,') + 1 },
})
local signature = help and help.signatures and help.signatures[(help.activeSignature or 0) + 1]
local parameter = signature and signature.parameters[(help.activeParameter or signature.activeParameter or 0) + 1]
table.insert(lines, string.format('signature: %s | %s', signature and signature.label or 'none',
  parameter and (type(parameter.label) == 'string' and parameter.label
    or signature.label:sub(parameter.label[1] + 1, parameter.label[2])) or 'none'))

-- The row's columns squeezed, then laid out again by the editor's own
-- formatting command.
vim.api.nvim_buf_set_lines(buf, 11, 12, false, { (row:gsub('  +', ' ')) })
step('squeezed', 6)
vim.lsp.buf.formatting_sync(nil, 20000)
step('formatted', 7)
table.insert(lines, 'row laid out: ' .. tostring(vim.api.nvim_buf_get_lines(buf, 11, 12, false)[1] == row))

-- A comment before [generale] that names a station: go to definition leads
-- to its row in the train source, which the editor does not hold.
vim.api.nvim_buf_set_lines(buf, 0, 0, false, { '- past ' .. os.getenv('LSP_STATION') })
step('named', 8)
local found = request('textDocument/definition', {
  textDocument = { uri = uri },
  position = { line = 0, character = 8 },
})
local target = found and (found.uri and found or found[1])
if not target then
  table.insert(lines, 'definition: none')
  finish(1)
end
table.insert(lines, string.format('definition: %s %d:%d', vim.fn.fnamemodify(vim.uri_to_fname(target.uri), ':t'),
  target.range.start.line, target.range.start.character))

vim.lsp.stop_client(client_id)
vim.wait(5000, function() return vim.lsp.get_client_by_id(client_id) == nil end, 10)
finish(0)
